// GL initialisation of effects whose programs do not build: refused, logged, nothing leaked.
#include <string>

#include "framework/fx_base.h"
#include "tests/case_names.h"
#include "tests/gl/gl_fixture.h"

namespace {

// Runs small fragment shader texts through an effect's GL start and release, with at most one
// optional service switched on per case. The probe picks its service and text in the constructor,
// so a table row fully describes an effect. The test then compares the result code, the captured
// log and the count of live GL objects with what the row expects.
class ProbeEffect : public FXBase {
public:
    enum class Opt { None, Pre, State, History };
    ProbeEffect(const std::string& text, Opt opt) {
        if (opt == Opt::Pre)
            EnablePre();
        if (opt == Opt::State)
            EnableState();
        if (opt == Opt::History)
            EnableHistory(2);
        SetupEffect(text, 1, 0, 2);
    }
};

// Defines neither fxPre nor fxState, so the same text builds with no option or with history but
// must be refused once Pre or State is on.
const char* kPlain = "void main() { fragColor = srcPM( i_uv / maxUV ); }";

struct InitCase {
    const char* what;
    const char* text;
    ProbeEffect::Opt opt;
    bool succeeds;
};

class EffectInit : public qvtest::GLTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(EffectInit, BuildsOrFailsWithoutLeaking) {
    const InitCase& c = GetParam();
    // Counted before the effect exists, so whatever it creates shows up in the final comparison.
    const int before = qvtest::LiveGLObjects();
    ProbeEffect effect(c.text, c.opt);
    FFGLViewportStruct viewport{0, 0, 32, 18};

    testing::internal::CaptureStdout();
    const FFUInt32 result = effect.InitGL(&viewport);
    const std::string log = testing::internal::GetCapturedStdout();
    ExpectHostState(std::string("GL initialisation of ") + c.what);

    if (c.succeeds) {
        EXPECT_EQ(result, FF_SUCCESS) << log;
        EXPECT_TRUE(log.empty()) << log;
    } else {
        EXPECT_EQ(result, FF_FAIL);
        // rfind with position 0 can only match at the start, so the log must begin with this
        // prefix.
        EXPECT_EQ(log.rfind("Fragment Shader error: ", 0), 0u) << log;
    }
    // Runs after a failed InitGL too, so both outcomes must return to the starting count.
    effect.DeInitGL();
    ExpectHostState(std::string("GL release of ") + c.what);
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

// The "no exact main" text differs from an ordinary main only by its second space.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectInit,
    ::testing::Values(
        InitCase{"plain effect", kPlain, ProbeEffect::Opt::None, true},
        InitCase{"undeclared name", "void main() { fragColor = nothing; }", ProbeEffect::Opt::None, false},
        InitCase{"no exact main", "void  main() { fragColor = vec4(1.0); }", ProbeEffect::Opt::None, false},
        InitCase{"pre without fxPre", kPlain, ProbeEffect::Opt::Pre, false},
        InitCase{"state without fxState", kPlain, ProbeEffect::Opt::State, false},
        InitCase{"pre with fxPre",
                 "vec4 fxPre( vec2 p ) { return srcPM( p ); }\nvoid main() { fragColor = preAt( i_uv / maxUV ); }",
                 ProbeEffect::Opt::Pre, true},
        InitCase{"state with fxState",
                 "vec4 fxState( vec2 p ) { return stateAt( p ) * 0.9; }\nvoid main() { fragColor = stateAt( i_uv / maxUV ); }",
                 ProbeEffect::Opt::State, true},
        InitCase{"echo history", kPlain, ProbeEffect::Opt::History, true}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

}  // namespace
