// Specialised main programs draw the same pictures as the full program: for a table of control
// states, frames of the moving animated sample from an instance that specialises equal those of an
// instance kept on the full program (FX_FULL_MAIN=1) within one 8-bit step, and the specialised
// instance really draws with a copy. Toggling Studio 3D keeps every frame equal and creates no GL
// object once both copies exist. A copy that does not build leaves the full program drawing.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/main_variants.h"
#include "host/animated_sample.h"
#include "tests/gl/analysis_support.h"
#include "tests/gl/in_process_instance.h"

namespace {

using qvtest::InProcessInstance;

constexpr int kW = 160, kH = 90;
constexpr double kFps = 30.0;

struct Control {
    const char* name;
    float value;
};

// Two instances fed the same frames: one on the full program, one free to specialise.
class MainVariants : public qvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        objectsBefore_ = qvtest::LiveGLObjects();
        setenv("FX_FULL_MAIN", "1", 1);
        full_ = std::make_unique<InProcessInstance>(kW, kH);
        unsetenv("FX_FULL_MAIN");
        special_ = std::make_unique<InProcessInstance>(kW, kH);
        fullTarget_ = qvhost::HostFramebuffer::Create(kW, kH);
        specialTarget_ = qvhost::HostFramebuffer::Create(kW, kH);
        // Grain follows the frame clock, which each instance keeps for itself.
        SetBoth("Grain", 0.0f);
    }
    void TearDown() override {
        full_.reset();
        special_.reset();
        fullTarget_.Destroy();
        specialTarget_.Destroy();
        EXPECT_EQ(qvtest::LiveGLObjects(), objectsBefore_) << "GL objects left behind";
        GLTest::TearDown();
    }

    void SetBoth(const char* name, float value) {
        full_->Set(name, value);
        special_->Set(name, value);
    }

    // Frame n of the animated sample through both; the largest channel difference of the outputs.
    int FrameDifference(int n) {
        const qvhost::Image picture = qvhost::MakeAnimatedSample(kW, kH, n, kFps);
        auto input = qvhost::InputTexture::Create(picture);
        full_->SetTime(n / kFps);
        special_->SetTime(n / kFps);
        EXPECT_TRUE(full_->Frame(input.Name(), kW, kH, fullTarget_));
        EXPECT_TRUE(special_->Frame(input.Name(), kW, kH, specialTarget_));
        const std::vector<uint8_t> a = fullTarget_.ReadRGBA8();
        const std::vector<uint8_t> b = specialTarget_.ReadRGBA8();
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }

    bool SpecialDrewWithACopy() const {
        return special_->Effect()->LastMainProgram() != special_->Effect()->GetMainShader().Program();
    }

    std::unique_ptr<InProcessInstance> full_, special_;
    qvhost::HostFramebuffer fullTarget_, specialTarget_;
    int objectsBefore_ = 0;
};

TEST_F(MainVariants, SpecialisedFramesEqualTheFullProgramsForEveryControlState) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    struct State {
        const char* label;
        std::vector<Control> controls;
    };
    const State states[] = {
        {"defaults", {}},
        {"Studio_3D on", {{"Studio_3D", 0.8f}}},
        {"Motion_Mode Motion", {{"Motion_Mode", 1.0f}}},
        {"Inertia 0", {{"Inertia", 0.0f}}},
        {"Inertia 2, person scope", {{"Inertia", 2.0f}, {"Scope", 1.0f}}},
        {"Render_Scale 50%", {{"Render_Scale", 3.0f}}},
        {"Palette Night, Volume_3D", {{"Palette", 3.0f}, {"Volume_3D", 0.7f}}},
    };
    for (const State& state : states) {
        TearDown();
        SetUp();
        for (const Control& c : state.controls)
            SetBoth(c.name, c.value);
        // The arm moves during the first seconds of the sample.
        for (int n = 15; n < 27; ++n) {
            EXPECT_LE(FrameDifference(n), 1) << state.label << ", frame " << n;
            EXPECT_EQ(full_->Effect()->LastMainProgram(), full_->Effect()->GetMainShader().Program());
        }
        EXPECT_TRUE(SpecialDrewWithACopy()) << state.label;
    }
}

TEST_F(MainVariants, TogglingStudio3DKeepsTheEffectAndCreatesNothingOnceBothCopiesExist) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    int objectsWithBoth = -1;
    for (int n = 0; n < 20; ++n) {
        SetBoth("Studio_3D", n % 2 ? 0.9f : 0.0f);
        EXPECT_LE(FrameDifference(10 + n), 1) << "frame " << n;
        if (n == 3)
            objectsWithBoth = qvtest::LiveGLObjects();
    }
    EXPECT_TRUE(SpecialDrewWithACopy());
    EXPECT_EQ(special_->Effect()->GetMainVariants().Count(), 2u);
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsWithBoth);
}

// Without a copy built, or when the copy fails, the full program draws: a broken text never
// reaches a frame.
TEST_F(MainVariants, ACopyThatDoesNotBuildLeavesTheFullProgramDrawing) {
    MainProgramVariants variants;
    variants.Configure("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                       "#version 410 core\nout vec4 fragColor;\n#define FX_MAKE_3D 1\nvoid main() { fragColor = nope; }\n",
                       true);
    MainVariantKey key;
    key.switches.studio3D = false;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(variants.Find(key), nullptr);
    EXPECT_EQ(variants.Count(), 1u);
    variants.Release();

    MainProgramVariants off;
    off.Configure("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                  "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n", false);
    EXPECT_EQ(off.Find(key), nullptr);
    EXPECT_EQ(off.Count(), 0u);
}

}  // namespace
