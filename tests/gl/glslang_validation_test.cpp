// Every program text the composition produces, checked by the reference GLSL front end
// (glslangValidator, Debian package glslang-tools) and compiled and linked by the GL
// driver: the thermal effect's main program, and the main, pre and state programs of a
// small effect that opts in to both memory passes and drives the body motion itself (so
// its main program has every wrapper switch off, where the thermal effect's has them on).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/imag_vantor.h"
#include "framework/fx_base.h"
#include "testhost/gl_state_contract.h"
#include "platform/gl.h"
#include "shaders/debris_atlas.h"
#include "shaders/debris_bins.h"
#include "shaders/debris_draw.h"
#include "shaders/debris_view.h"
#include "shaders/debris_sim.h"
#include "shaders/pass_shaders.h"
#include "shaders/quickstart.h"
#include "shell/param.h"
#include "shell/shader_program.h"
#include "tests/gl/gl_fixture.h"

namespace {

// An effect with a pre-pass and a state pass. It reads the body velocity, so the wrapper's
// generic inertia is off; it declares its own Motion_Sens, so there is no motion reveal;
// and it has no Studio 3D.
constexpr const char kMemoryEffectGLSL[] = R"GLSL(
vec4 fxPre( vec2 uv )
{
    vec4 s = srcPM( uv );
    return vec4( pow( s.rgb, vec3( 2.2 ) ), luma( s.rgb ) );
}

vec4 fxState( vec2 uv )
{
    vec4 previous = stateAt( uv - bodyVel( uv ) * stateDt );
    vec4 pre = preAt( uv );
    float body = smoothstep( 0.2, 0.4, field( uv ).r );
    return max( previous * exp( -stateDt ), pre * body ) + srcPM( uv ) * 0.01 * float( stateIter );
}

void main()
{
    vec2 uv = i_uv / maxUV;
    vec4 memory = stateCell( uv ) * Amount + preCell( uv ) * Motion_Sens;
    vec4 past = echoAt( 1, uv );
    fragColor = safePM( mix( srcPM( uv ), over( memory, past ), Amount ) );
}
)GLSL";

class MemoryTestEffect : public FXBase {
public:
    MemoryTestEffect() {
        AddParam(ffglqs::ParamRange::Create("Amount", 0.5f, {0.0f, 1.0f}));
        AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
        EnablePre();
        EnableState();
        SetupEffect(kMemoryEffectGLSL, 0, 0, 0);
    }
};

enum class ProgramId { VantorMain, MemoryMain, MemoryPre, MemoryState, DebrisSim, DebrisAtlas, DebrisView, DebrisBins, DebrisDraw, EffectVertex };

struct ComposedProgram {
    const char* name;
    ProgramId id;
    bool vertex;              // a vertex shader text (else fragment)
    const char* usedUniform;  // a uniform the program must keep after linking (fragment programs)
};

const ComposedProgram kFragmentPrograms[] = {
    {"VantorMain", ProgramId::VantorMain, false, "Palette"},
    {"MemoryMain", ProgramId::MemoryMain, false, "Amount"},
    {"MemoryPre", ProgramId::MemoryPre, false, "inputTexture"},
    {"MemoryState", ProgramId::MemoryState, false, "stateTex"},
    {"DebrisSim", ProgramId::DebrisSim, false, "mCollide"},
    {"DebrisAtlas", ProgramId::DebrisAtlas, false, "prevAtlas"},
    {"DebrisView", ProgramId::DebrisView, false, "mExpand"},
    {"DebrisBins", ProgramId::DebrisBins, false, "grid"},
    {"DebrisDraw", ProgramId::DebrisDraw, false, "mShape"},
};

std::vector<ComposedProgram> AllPrograms() {
    std::vector<ComposedProgram> all(std::begin(kFragmentPrograms), std::end(kFragmentPrograms));
    all.push_back({"EffectVertex", ProgramId::EffectVertex, true, nullptr});
    return all;
}

void PrintTo(const ComposedProgram& p, std::ostream* os) { *os << p.name; }

std::string ProgramName(const ::testing::TestParamInfo<ComposedProgram>& param) { return param.param.name; }

// The complete text of a program, as GL initialisation hands it to the driver. Effects are
// constructed on demand: construction does no GL work.
std::string ProgramText(ProgramId id) {
    switch (id) {
    case ProgramId::VantorMain: {
        IMAG_Vantor effect;
        return effect.BuildFragmentSource(effect.GetFragmentShader());
    }
    case ProgramId::MemoryMain: {
        MemoryTestEffect effect;
        return effect.BuildFragmentSource(effect.GetFragmentShader());
    }
    case ProgramId::MemoryPre: {
        MemoryTestEffect effect;
        return effect.BuildFragmentSource(effect.GetPreSource());
    }
    case ProgramId::MemoryState: {
        MemoryTestEffect effect;
        return effect.BuildFragmentSource(effect.GetStateSource());
    }
    case ProgramId::DebrisSim: return kDebrisSimFS;
    case ProgramId::DebrisAtlas: return kDebrisAtlasFS;
    case ProgramId::DebrisView: return kDebrisViewFS;
    case ProgramId::DebrisBins: return kDebrisBinsFS;
    case ProgramId::DebrisDraw: return kDebrisDrawFS;
    case ProgramId::EffectVertex: return kEffectVS;
    }
    return std::string();
}

// The composition really produced the programs under test, with the switches described above.
TEST(GlslangComposition, TestEffectsHaveTheExpectedPrograms) {
    MemoryTestEffect memory;
    EXPECT_FALSE(memory.GenericInertia());
    EXPECT_FALSE(memory.RevealAllowed());
    EXPECT_NE(memory.GetFragmentShader().find("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n"
                                              "#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0"),
              std::string::npos);
    EXPECT_NE(memory.GetPreSource().find("#define FX_PRE 1"), std::string::npos);
    EXPECT_NE(memory.GetStateSource().find("#define FX_STATE 1"), std::string::npos);

    IMAG_Vantor vantor;
    EXPECT_NE(vantor.GetFragmentShader().find("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n"
                                              "#define FX_MOTION_REVEAL 1\n#define FX_BRAND 0"),
              std::string::npos);
    EXPECT_TRUE(vantor.GetPreSource().empty());
    EXPECT_TRUE(vantor.GetStateSource().empty());
}

// ---------------------------------------------------------------------------------------
// glslangValidator

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

struct ToolResult {
    int exitCode = -1;
    std::string output;
};

ToolResult RunTool(const std::string& command) {
    ToolResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class GlslangValidator : public ::testing::TestWithParam<ComposedProgram> {};

TEST_P(GlslangValidator, AcceptsComposedProgram) {
    const std::string validator = FindOnPath("glslangValidator");
    if (validator.empty()) GTEST_SKIP() << "glslangValidator is not on PATH (Debian package glslang-tools)";

    const ComposedProgram& program = GetParam();
    const std::string stage = program.vertex ? "vert" : "frag";
    const std::string text = ProgramText(program.id);
    ASSERT_FALSE(text.empty());
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("qv_glslang_" + std::to_string(getpid()) + "_" + program.name + "." + stage);
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << "cannot write " << file;
    }
    const ToolResult result = RunTool("\"" + validator + "\" -S " + stage + " \"" + file.string() + "\"");
    std::filesystem::remove(file);
    EXPECT_EQ(result.exitCode, 0) << program.name << " rejected by glslangValidator:\n" << result.output;
}

INSTANTIATE_TEST_SUITE_P(, GlslangValidator, ::testing::ValuesIn(AllPrograms()), ProgramName);

// ---------------------------------------------------------------------------------------
// The GL driver (llvmpipe) with the effect vertex shader

class GlslangDriver : public qvtest::GLTest, public ::testing::WithParamInterface<ComposedProgram> {};

TEST_P(GlslangDriver, CompilesAndLinksComposedProgram) {
    const ComposedProgram& program = GetParam();
    ASSERT_FALSE(program.vertex) << "vertex texts are linked with every fragment program";
    const std::string text = ProgramText(program.id);

    qvtesthost::GlStateContract contract;
    contract.Before();
    ShaderProgram shader;
    // The framework's own passes pair with the quad vertex shader, effect programs with the effect's.
    const bool ownPass = program.id == ProgramId::DebrisSim || program.id == ProgramId::DebrisAtlas ||
                         program.id == ProgramId::DebrisView || program.id == ProgramId::DebrisBins ||
                         program.id == ProgramId::DebrisDraw;
    const bool compiled = shader.Compile(ownPass ? kQuadVS : kEffectVS, "", text);
    GLint linked = GL_FALSE;
    GLint location = -1;
    if (compiled) {
        glGetProgramiv(shader.Program(), GL_LINK_STATUS, &linked);
        location = shader.UniformLocation(program.usedUniform);
    }
    shader.Release();
    contract.After(std::string("compile and release of ") + program.name);

    EXPECT_TRUE(compiled) << program.name << " does not compile or link (driver log above)";
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_GE(location, 0) << program.usedUniform << " is not an active uniform of " << program.name;
    EXPECT_FALSE(shader.IsReady());
    EXPECT_TRUE(contract.Violations().empty()) << contract.Report();
}

INSTANTIATE_TEST_SUITE_P(, GlslangDriver, ::testing::ValuesIn(kFragmentPrograms), ProgramName);

}  // namespace
