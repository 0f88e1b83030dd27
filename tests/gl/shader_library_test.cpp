// The shared GLSL library's numeric contracts, evaluated on the GPU. Each test composes a
// small fragment program the way effect programs are composed (standard header, input
// declarations, the mask and inertia uniforms, define block, safe-math text, then the
// rewritten common text followed by a test main) and draws it into a one-row RGBA32F
// target in which pixel i holds the value of case i. The values are read back as floats
// and compared with the documented results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "gl/pass_runner.h"
#include "gl/render_target.h"
#include "framework/shader_composition.h"
#include "testhost/gl_state_contract.h"
#include "platform/gl.h"
#include "shaders/common_library.h"
#include "shaders/quickstart.h"
#include "shaders/safe_math.h"
#include "shell/fullscreen_quad.h"
#include "shell/shader_program.h"
#include "tests/gl/gl_fixture.h"

namespace {

constexpr float kUnchecked = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265358979f;
constexpr float kLogOfFloor = -69.0775528f;   // log(1e-30)
constexpr float kLog2OfFloor = -99.6578428f;  // log2(1e-30)

struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// One case: a GLSL expression of type vec4, the expected value (kUnchecked components are
// not compared) and the allowed difference. `wraps` compares on the circle 0..1 (results
// of fract, where 0.9999 and 0.0001 are neighbours).
struct LibraryCase {
    std::string expression;
    Vec4 expected;
    float tolerance = 1e-5f;
    bool wraps = false;
};

// Widen scalar and vector results to the vec4 a pixel holds.
std::string F(const std::string& e) { return "vec4( " + e + ", 0.0, 0.0, 0.0 )"; }
std::string V2(const std::string& e) { return "vec4( " + e + ", 0.0, 0.0 )"; }
std::string V3(const std::string& e) { return "vec4( " + e + ", 0.0 )"; }

std::string Literal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string s = text;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string Vec2Literal(float x, float y) { return "vec2( " + Literal(x) + ", " + Literal(y) + " )"; }

// The test fragment program around the case expressions.
std::string LibraryFragmentSource(const std::vector<std::string>& expressions) {
    std::string main =
        "\n// test main\n"
        "uniform uint qvNanBits;\n"
        "uniform uint qvInfBits;\n"
        "float qvNan() { return uintBitsToFloat( qvNanBits ); }\n"
        "float qvInf() { return uintBitsToFloat( qvInfBits ); }\n"
        "vec4 qvCase( int i )\n{\n    switch( i )\n    {\n";
    for (size_t i = 0; i < expressions.size(); ++i)
        main += "    case " + std::to_string(i) + ": return " + expressions[i] + ";\n";
    main += "    }\n    return vec4( -12345.0 );\n}\n"
            "void main() { fragColor = qvCase( int( gl_FragCoord.x ) ); }\n";
    return std::string(kStandardFragmentHeader) + kEffectInputDeclarations +
           "uniform float Scope;\nuniform float Mask_Source;\nuniform float Luma_Key;\nuniform float Inertia;\n" +
           BuildMainDefineBlock(EffectShaderFlags{}) + kSafeMathGLSL + SafeMathRewrite(kCommonGLSL + main);
}

std::vector<std::string> ExpressionsOf(const std::vector<LibraryCase>& cases) {
    std::vector<std::string> out;
    for (const LibraryCase& c : cases) out.push_back(c.expression);
    return out;
}

// What a library pass reads besides the case expressions. Texture 0 means the fixture's
// 1x1 transparent texture.
struct LibraryInputs {
    float resolution[2] = {64.0f, 36.0f};
    float scope = 0.0f;
    float maskSource = 0.0f;
    float lumaKey = 0.12f;
    float inertia = 1.0f;
    GLuint input = 0;
    GLuint field = 0;
    GLuint echo[4] = {0, 0, 0, 0};
};

std::string Describe(const Vec4& v) {
    char text[128];
    std::snprintf(text, sizeof text, "(%.7g, %.7g, %.7g, %.7g)", v.x, v.y, v.z, v.w);
    return text;
}

bool Close(float got, float expected, float tolerance, bool wraps) {
    if (std::isnan(expected)) return true;
    float d = std::fabs(got - expected);
    if (wraps) d = std::min(d, 1.0f - d);
    return d <= tolerance;  // false for NaN
}

void ExpectCases(const std::vector<LibraryCase>& cases, const std::vector<Vec4>& got, const std::string& run = "") {
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const LibraryCase& c = cases[i];
        const Vec4& g = got[i];
        const Vec4& e = c.expected;
        const bool close = Close(g.x, e.x, c.tolerance, c.wraps) && Close(g.y, e.y, c.tolerance, c.wraps) &&
                           Close(g.z, e.z, c.tolerance, c.wraps) && Close(g.w, e.w, c.tolerance, c.wraps);
        if (!close)
            ADD_FAILURE() << run << (run.empty() ? "" : ": ") << "case " << i << ": " << c.expression
                          << "\n  got      " << Describe(g) << "\n  expected " << Describe(e) << " (+-" << c.tolerance
                          << ")";
    }
}

// ---------------------------------------------------------------------------------------
// Fixture: the process's headless context; every piece of GL work of a test is checked
// against the host context-state contract.

class ShaderLibrary : public qvtest::GLTest {
protected:
    void SetUp() override {
        qvtest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        contract_.Before();
        ASSERT_TRUE(quad_.Create());
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        blank_ = Texture(1, 1, transparent);
        contract_.After("quad and blank texture");
    }

    void TearDown() override {
        contract_.Before();
        program_.Release();
        target_.Release();
        quad_.Release();
        for (GLuint t : textures_) glDeleteTextures(1, &t);
        textures_.clear();
        contract_.After("release");
        EXPECT_TRUE(contract_.Violations().empty()) << contract_.Report();
    }

    // An RGBA32F texture with nearest filtering and clamp to edge, from rows bottom first.
    GLuint Texture(int width, int height, const float* rgba) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(name);
        return name;
    }
    GLuint FilledTexture(const Vec4& v) {
        const float rgba[4] = {v.x, v.y, v.z, v.w};
        contract_.Before();
        const GLuint name = Texture(1, 1, rgba);
        contract_.After("texture upload");
        return name;
    }

    // Compiles the cases' program; the driver's log is printed by the program on failure.
    bool Build(const std::vector<std::string>& expressions) {
        contract_.Before();
        program_.Release();
        target_.Release();
        const bool built = program_.Compile(kEffectVS, "", LibraryFragmentSource(expressions)) &&
                           target_.Create(static_cast<GLint>(expressions.size()), 1, GL_RGBA32F);
        contract_.After("compile and target");
        return built;
    }

    // One pass of the built program; pixel i of the result is case i.
    std::vector<Vec4> Run(const LibraryInputs& in) {
        contract_.Before();
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, v);
        const Viewport hostViewport{v[0], v[1], v[2], v[3]};
        auto tex = [&](GLuint t) { return t != 0 ? t : blank_; };
        RunPass(program_, target_, quad_, hostViewport,
                {{0, tex(in.input), "inputTexture"},
                 {1, tex(in.field), "maskField"},
                 {2, tex(in.echo[0]), "echoTex0"},
                 {3, tex(in.echo[1]), "echoTex1"},
                 {4, tex(in.echo[2]), "echoTex2"},
                 {5, tex(in.echo[3]), "echoTex3"}},
                [&](ShaderProgram& p) {
                    glUniform2f(p.UniformLocation("maxUV"), 1.0f, 1.0f);
                    glUniform2f(p.UniformLocation("resolution"), in.resolution[0], in.resolution[1]);
                    glUniform1f(p.UniformLocation("time"), 0.0f);
                    glUniform2f(p.UniformLocation("fieldTexel"), 1.0f / 480.0f, 1.0f / 270.0f);
                    glUniform1f(p.UniformLocation("Scope"), in.scope);
                    glUniform1f(p.UniformLocation("Mask_Source"), in.maskSource);
                    glUniform1f(p.UniformLocation("Luma_Key"), in.lumaKey);
                    glUniform1f(p.UniformLocation("Inertia"), in.inertia);
                    glUniform1ui(p.UniformLocation("qvNanBits"), 0x7FC00000u);
                    glUniform1ui(p.UniformLocation("qvInfBits"), 0x7F800000u);
                });

        std::vector<float> floats(static_cast<size_t>(target_.width) * 4, -1.0f);
        GLint savedRead = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
        glReadPixels(0, 0, target_.width, 1, GL_RGBA, GL_FLOAT, floats.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead));
        contract_.After("library pass and read-back");

        std::vector<Vec4> out;
        for (size_t i = 0; i < floats.size(); i += 4) out.push_back({floats[i], floats[i + 1], floats[i + 2], floats[i + 3]});
        return out;
    }

    // Build, run once with `in`, compare.
    void Check(const std::vector<LibraryCase>& cases, const LibraryInputs& in = LibraryInputs{}) {
        ASSERT_TRUE(Build(ExpressionsOf(cases))) << "the test program does not compile (log above)";
        ExpectCases(cases, Run(in));
    }

    qvtesthost::GlStateContract contract_;
    FullscreenQuad quad_;
    ShaderProgram program_;
    RenderTarget target_;
    GLuint blank_ = 0;
    std::vector<GLuint> textures_;
};

// ---------------------------------------------------------------------------------------
// Safe math

TEST_F(ShaderLibrary, SafeMathFormsAreDefinedAtTheEdgesOfTheirDomain) {
    Check({
        // pow: the base is raised to at least 1e-30
        {F("fxPow( -2.0, 2.0 )"), {0.0f}},
        {F("fxPow( -8.0, 1.0 / 3.0 )"), {0.0f}},
        {F("fxPow( 0.0, 0.0 )"), {1.0f}},
        {F("fxPow( 4.0, 0.5 )"), {2.0f}},
        {V2("fxPow( vec2( -1.0, 9.0 ), vec2( 2.0, 0.5 ) )"), {0.0f, 3.0f}},
        {V3("fxPow( vec3( -3.0, 2.0, 0.0 ), vec3( 3.0, 3.0, 0.0 ) )"), {0.0f, 8.0f, 1.0f}, 1e-4f},
        {"fxPow( vec4( -1.0, 4.0, 1.0, -0.5 ), vec4( 0.5, 1.5, 7.0, 2.0 ) )", {0.0f, 8.0f, 1.0f, 0.0f}, 1e-4f},
        // sqrt of a negative number is 0
        {F("fxSqrt( -4.0 )"), {0.0f}},
        {F("fxSqrt( 9.0 )"), {3.0f}},
        {V2("fxSqrt( vec2( -1.0, 16.0 ) )"), {0.0f, 4.0f}},
        {V3("fxSqrt( vec3( -1e-8, 0.25, 4.0 ) )"), {0.0f, 0.5f, 2.0f}},
        {"fxSqrt( vec4( -1.0, 0.0, 4.0, 9.0 ) )", {0.0f, 0.0f, 2.0f, 3.0f}},
        // logarithms of 0 and below are those of 1e-30
        {F("fxLog( 0.0 )"), {kLogOfFloor}, 1e-3f},
        {F("fxLog( -5.0 )"), {kLogOfFloor}, 1e-3f},
        {F("fxLog2( 0.0 )"), {kLog2OfFloor}, 1e-3f},
        {V3("fxLog( vec3( 0.0, 1.0, 2.718281828 ) )"), {kLogOfFloor, 0.0f, 1.0f}, 1e-3f},
        {V3("fxLog2( vec3( -1.0, 1.0, 8.0 ) )"), {kLog2OfFloor, 0.0f, 3.0f}, 1e-3f},
        // atan(0, 0) is 0; elsewhere the built-in
        {F("fxAtan( 0.0, 0.0 )"), {0.0f}},
        {F("fxAtan( 1e-21, -1e-21 )"), {0.0f}},
        {F("fxAtan( 1.0, 0.0 )"), {kPi / 2.0f}},
        {F("fxAtan( 0.0, -1.0 )"), {kPi}},
        {F("fxAtan( -1.0, -1.0 )"), {-0.75f * kPi}},
        {F("fxAtan( 1.0 )"), {kPi / 4.0f}},
        // a zero vector normalises to a harmless direction
        {V2("fxNormalize( vec2( 0.0 ) )"), {0.0f, 0.0f}},
        {V3("fxNormalize( vec3( 0.0 ) )"), {0.0f, 0.0f, 1.0f}},
        {"fxNormalize( vec4( 0.0 ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {V2("fxNormalize( vec2( 0.0, -2.0 ) )"), {0.0f, -1.0f}},
        {V3("fxNormalize( vec3( 3.0, 0.0, 4.0 ) )"), {0.6f, 0.0f, 0.8f}},
        {"fxNormalize( vec4( 1.0 ) )", {0.5f, 0.5f, 0.5f, 0.5f}},
        // smoothstep with equal edges is a hard step at the edge; reversed edges work
        {F("fxSmoothstep( 0.5, 0.5, 0.5 )"), {1.0f}},
        {F("fxSmoothstep( 0.5, 0.5, 0.4999 )"), {0.0f}},
        {F("fxSmoothstep( 0.0, 1.0, 0.5 )"), {0.5f}},
        {F("fxSmoothstep( 0.0, 1.0, 0.25 )"), {0.15625f}},
        {F("fxSmoothstep( 1.0, 0.0, 0.25 )"), {0.84375f}},
        {F("fxSmoothstep( 0.0, 1.0, -1.0 )"), {0.0f}},
        {F("fxSmoothstep( 0.0, 1.0, 2.0 )"), {1.0f}},
        {V2("fxSmoothstep( 0.0, 2.0, vec2( 1.0, 3.0 ) )"), {0.5f, 1.0f}},
        {V3("fxSmoothstep( 0.3, 0.3, vec3( 0.2, 0.3, 0.4 ) )"), {0.0f, 1.0f, 1.0f}},
        {"fxSmoothstep( 0.5, 0.5, vec4( 0.4, 0.5, 0.6, -1.0 ) )", {0.0f, 1.0f, 1.0f, 0.0f}},
        {V2("fxSmoothstep( vec2( 0.0, 1.0 ), vec2( 1.0, 1.0 ), vec2( 0.25, 1.0 ) )"), {0.15625f, 1.0f}},
        {V3("fxSmoothstep( vec3( 0.0, 1.0, 2.0 ), vec3( 1.0, 1.0, 4.0 ), vec3( 0.5, 0.9, 3.0 ) )"),
         {0.5f, 0.0f, 0.5f}},
        {"fxSmoothstep( vec4( 0.0 ), vec4( 1.0, 0.0, 2.0, -1.0 ), vec4( 0.5, 0.0, 1.0, -0.5 ) )",
         {0.5f, 1.0f, 0.5f, 0.5f}},
    });
}

// Code written against the library calls the built-in names; the rewrite sends them to the
// safe forms (the test main is rewritten together with the common text).
TEST_F(ShaderLibrary, BuiltInCallsReachTheSafeForms) {
    Check({
        {F("smoothstep( 0.5, 0.5, 0.7 )"), {1.0f}},
        {V3("normalize( vec3( 0.0 ) )"), {0.0f, 0.0f, 1.0f}},
        {F("sqrt( -1.0 )"), {0.0f}},
        {F("pow( -2.0, 0.5 )"), {0.0f}},
        {F("pow (0.0, 0.0)"), {1.0f}},
        {F("log2( 0.0 )"), {kLog2OfFloor}, 1e-3f},
        {F("log( 0.0 )"), {kLogOfFloor}, 1e-3f},
        {F("atan( 0.0, 0.0 )"), {0.0f}},
    });
}

// ---------------------------------------------------------------------------------------
// Hashes against a single-precision emulation of their arithmetic

float Fract(float x) { return x - std::floor(x); }

float Hash11(float p) {
    p = Fract(p * 0.1031f);
    p = p * (p + 33.33f);
    p = p * (p + p);
    return Fract(p);
}

// q = fract(p.xyx * k); q += dot(q, swizzle(q) + 33.33), with swizzle yzx or yxz.
void HashMix(float px, float py, const float k[3], bool yxz, float q[3]) {
    q[0] = Fract(px * k[0]);
    q[1] = Fract(py * k[1]);
    q[2] = Fract(px * k[2]);
    const float s[3] = {q[1], yxz ? q[0] : q[2], yxz ? q[2] : q[0]};
    const float d = q[0] * (s[0] + 33.33f) + q[1] * (s[1] + 33.33f) + q[2] * (s[2] + 33.33f);
    for (int i = 0; i < 3; ++i) q[i] = q[i] + d;
}

float Hash21(float px, float py) {
    const float k[3] = {0.1031f, 0.1031f, 0.1031f};
    float q[3];
    HashMix(px, py, k, false, q);
    return Fract((q[0] + q[1]) * q[2]);
}

void Hash22(float px, float py, float out[2]) {
    const float k[3] = {0.1031f, 0.1030f, 0.0973f};
    float q[3];
    HashMix(px, py, k, false, q);
    out[0] = Fract((q[0] + q[1]) * q[2]);
    out[1] = Fract((q[0] + q[2]) * q[1]);
}

void Hash32(float px, float py, float out[3]) {
    const float k[3] = {0.1031f, 0.1030f, 0.0973f};
    float q[3];
    HashMix(px, py, k, true, q);
    out[0] = Fract((q[0] + q[1]) * q[2]);
    out[1] = Fract((q[0] + q[2]) * q[1]);
    out[2] = Fract((q[1] + q[2]) * q[0]);
}

TEST_F(ShaderLibrary, HashesMatchSinglePrecisionArithmetic) {
    // The emulation uses the shader's single-precision operations in the shader's order, and
    // the results agree to the last bit. (Computed in double, or with the dot product fused
    // or reordered, the last bits of sums near 100 move, and products of several thousand
    // before fract magnify that to about 1e-3.)
    constexpr float kHashTolerance = 1e-5f;
    const float points[][2] = {{0.0f, 0.0f},   {1.0f, 2.0f},    {0.5f, 0.5f},     {17.5f, 3.25f},
                               {31.5f, 17.5f}, {-5.0f, 7.0f},   {123.4f, 567.8f}, {1000.5f, 2000.25f},
                               {3.0f, -11.0f}, {0.01f, 0.02f}};
    std::vector<LibraryCase> cases;
    for (const auto& p : points) {
        const std::string pv = Vec2Literal(p[0], p[1]);
        float h22[2], h32[3];
        Hash22(p[0], p[1], h22);
        Hash32(p[0], p[1], h32);
        cases.push_back({"vec4( hash11( " + Literal(p[0]) + " ), hash21( " + pv + " ), hash22( " + pv + " ) )",
                         {Hash11(p[0]), Hash21(p[0], p[1]), h22[0], h22[1]},
                         kHashTolerance,
                         true});
        cases.push_back({V3("hash32( " + pv + " )"), {h32[0], h32[1], h32[2], 0.0f}, kHashTolerance, true});
    }
    // All results lie in 0..1.
    for (const LibraryCase& c : cases)
        for (float v : {c.expected.x, c.expected.y, c.expected.z}) ASSERT_TRUE(v >= 0.0f && v < 1.0f) << c.expression;
    ASSERT_TRUE(Build(ExpressionsOf(cases)));
    const std::vector<Vec4> got = Run(LibraryInputs{});
    ExpectCases(cases, got);
    for (const Vec4& g : got)
        for (float v : {g.x, g.y, g.z, g.w}) EXPECT_TRUE(v >= 0.0f && v < 1.0f) << Describe(g);
}

// ---------------------------------------------------------------------------------------
// Colour helpers, the premultiplied guard and the hand-over guard

TEST_F(ShaderLibrary, ColourHelpersAndPremultipliedGuard) {
    const std::string stops = "vec3( 1.0, 0.0, 0.0 ), vec3( 0.0, 1.0, 0.0 ), vec3( 0.0, 0.0, 1.0 ), vec3( 1.0 )";
    auto grad = [&](const std::string& t) { return V3("grad4( " + t + ", " + stops + " )"); };
    Check({
        // safePM: any NaN or infinity gives transparent black; else clamped, rgb <= alpha
        {"safePM( vec4( qvNan(), 0.5, 0.5, 1.0 ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"safePM( vec4( 0.5, qvNan(), 0.5, 1.0 ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"safePM( vec4( 0.5, 0.5, 0.5, qvNan() ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"safePM( vec4( qvInf(), 0.0, 0.0, 1.0 ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"safePM( vec4( 0.2, 0.2, 0.2, -qvInf() ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"safePM( vec4( 1.0, 0.5, 0.2, 0.4 ) )", {0.4f, 0.4f, 0.2f, 0.4f}},
        {"safePM( vec4( -1.0, 2.0, 0.5, 1.5 ) )", {0.0f, 1.0f, 0.5f, 1.0f}},
        {"safePM( vec4( 0.3, 0.2, 0.1, 0.5 ) )", {0.3f, 0.2f, 0.1f, 0.5f}},
        // fxHandOver: the same, but colour may stay above alpha
        {"fxHandOver( vec4( qvNan(), 0.5, 0.5, 1.0 ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"fxHandOver( vec4( 0.2, 0.2, 0.2, -qvInf() ) )", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"fxHandOver( vec4( -0.022, 2.37, 0.5, 1.5 ) )", {0.0f, 1.0f, 0.5f, 1.0f}},
        {"fxHandOver( vec4( 1.0, 0.5, 0.2, 0.4 ) )", {1.0f, 0.5f, 0.2f, 0.4f}},
        // grad4: three equal segments, t clamped
        {grad("0.0"), {1.0f, 0.0f, 0.0f}},
        {grad("1.0 / 3.0"), {0.0f, 1.0f, 0.0f}},
        {grad("0.25"), {0.25f, 0.75f, 0.0f}},
        {grad("0.5"), {0.0f, 0.5f, 0.5f}},
        {grad("2.0 / 3.0"), {0.0f, 0.0f, 1.0f}},
        {grad("0.9"), {0.7f, 0.7f, 1.0f}},
        {grad("1.0"), {1.0f, 1.0f, 1.0f}},
        {grad("-1.0"), {1.0f, 0.0f, 0.0f}},
        {grad("2.0"), {1.0f, 1.0f, 1.0f}},
        // hex: 0xRRGGBB
        {V3("hex( 0xFF8000 )"), {1.0f, 128.0f / 255.0f, 0.0f}},
        {V3("hex( 0x0080FF )"), {0.0f, 128.0f / 255.0f, 1.0f}},
        {V3("hex( 0x123456 )"), {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f}},
        // over: premultiplied compositing
        {"over( vec4( 0.2, 0.1, 0.0, 0.5 ), vec4( 0.4, 0.4, 0.4, 1.0 ) )", {0.4f, 0.3f, 0.2f, 1.0f}},
        {"over( vec4( 0.3, 0.2, 0.1, 1.0 ), vec4( 1.0 ) )", {0.3f, 0.2f, 0.1f, 1.0f}},
        {"over( vec4( 0.0 ), vec4( 0.1, 0.2, 0.3, 0.4 ) )", {0.1f, 0.2f, 0.3f, 0.4f}},
        // outPM: straight colour and coverage, both clamped, to premultiplied
        {"outPM( vec3( 2.0, 0.5, -1.0 ), 0.5 )", {0.5f, 0.25f, 0.0f, 0.5f}},
        {"outPM( vec3( 0.5 ), 1.5 )", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"outPM( vec3( 0.5 ), -1.0 )", {0.0f, 0.0f, 0.0f, 0.0f}},
        // luma weights
        {F("luma( vec3( 0.2, 0.4, 0.6 ) )"), {0.2f * 0.299f + 0.4f * 0.587f + 0.6f * 0.114f}},
    });
}

// ---------------------------------------------------------------------------------------
// Aspect-space coordinates, including a zero output height

TEST_F(ShaderLibrary, AspectAndPixelStayFiniteForAnyResolution) {
    const std::vector<std::string> expressions = {
        "vec4( ASPECT(), PX(), toP( vec2( 0.5, 0.25 ) ) )",
        V2("rot2( 1.5707963 ) * vec2( 1.0, 0.0 )"),
    };
    ASSERT_TRUE(Build(expressions));
    const float resolutions[][2] = {{64.0f, 36.0f}, {36.0f, 64.0f}, {64.0f, 0.0f}, {0.0f, 0.0f}, {48.0f, 0.5f}};
    for (const auto& r : resolutions) {
        LibraryInputs in;
        in.resolution[0] = r[0];
        in.resolution[1] = r[1];
        const float aspect = r[0] / std::max(r[1], 1.0f), px = 1.0f / std::max(r[1], 1.0f);
        const std::vector<LibraryCase> cases = {
            {expressions[0], {aspect, px, 0.5f * aspect, 0.25f}},
            {expressions[1], {0.0f, 1.0f}},  // a quarter turn counter-clockwise
        };
        ExpectCases(cases, Run(in), "resolution " + Literal(r[0]) + " x " + Literal(r[1]));
    }
}

// ---------------------------------------------------------------------------------------
// Input access and the person mask at full resolution. The input is 4 x 1 texels:
// transparent, half-covered colour, opaque black, and a nearly transparent speck whose
// alpha (5e-5) is below the coverage threshold.

struct MaskRun {
    const char* name;
    float scope;
    float maskSource;
    float lumaKey;
    float expected[4];  // maskAt over the four texels
};

TEST_F(ShaderLibrary, InputAccessAndMaskModes) {
    const float texels[16] = {0.0f,  0.0f, 0.0f,   0.0f,  //
                              0.25f, 0.5f, 0.125f, 0.5f,  //
                              0.0f,  0.0f, 0.0f,   1.0f,  //
                              5e-5f, 5e-5f, 5e-5f, 5e-5f};
    const Vec4 straight[4] = {{0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.25f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const float halfLuma = 0.299f * 0.5f + 0.587f * 1.0f + 0.114f * 0.25f;  // of texel 1

    const MaskRun runs[] = {
        {"FullFrame", 0.0f, 0.0f, 0.12f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"FullFrameEvenWithLumaKey", 0.49f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"PersonAlpha", 1.0f, 0.0f, 0.12f, {0.0f, 0.5f, 1.0f, 5e-5f}},
        {"PersonLumaKey", 1.0f, 1.0f, 0.12f, {0.0f, 1.0f, 0.0f, 0.0f}},
        // with the key at 0 black is half in: only coverage keeps transparent pixels out
        {"PersonLumaKeyZero", 1.0f, 1.0f, 0.0f, {0.0f, 1.0f, 0.5f, 0.0f}},
        {"PersonLumaKeyAtPixelLuma", 1.0f, 1.0f, halfLuma, {0.0f, 0.5f, 0.0f, 0.0f}},
        {"PersonLumaKeyRoundedSource", 0.5f, 0.5f, 0.12f, {0.0f, 1.0f, 0.0f, 0.0f}},
        {"PersonSourceTwoIsEverything", 1.0f, 2.0f, 0.12f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"PersonOtherSourceIsAlpha", 1.0f, 3.0f, 0.12f, {0.0f, 0.5f, 1.0f, 5e-5f}},
    };

    std::vector<std::string> expressions;
    for (int k = 0; k < 4; ++k) {
        const std::string p = Vec2Literal((k + 0.5f) / 4.0f, 0.5f);
        expressions.push_back("vec4( srcRGB( " + p + " ), maskAt( " + p + " ) )");
    }
    for (int k = 0; k < 4; ++k) expressions.push_back("srcPM( " + Vec2Literal((k + 0.5f) / 4.0f, 0.5f) + " )");
    // outside the picture the coordinate is clamped
    expressions.push_back("srcPM( vec2( 2.0, -1.0 ) )");
    expressions.push_back("srcPM( vec2( -3.0, 0.5 ) )");

    contract_.Before();
    const GLuint input = Texture(4, 1, texels);
    contract_.After("input texture");
    ASSERT_TRUE(Build(expressions));
    for (const MaskRun& run : runs) {
        LibraryInputs in;
        in.input = input;
        in.scope = run.scope;
        in.maskSource = run.maskSource;
        in.lumaKey = run.lumaKey;
        std::vector<LibraryCase> cases;
        for (int k = 0; k < 4; ++k)
            cases.push_back({expressions[k], {straight[k].x, straight[k].y, straight[k].z, run.expected[k]}, 1e-4f});
        for (int k = 0; k < 4; ++k)
            cases.push_back(
                {expressions[4 + k], {texels[4 * k], texels[4 * k + 1], texels[4 * k + 2], texels[4 * k + 3]}});
        cases.push_back({expressions[8], {texels[12], texels[13], texels[14], texels[15]}});
        cases.push_back({expressions[9], {texels[0], texels[1], texels[2], texels[3]}});
        ExpectCases(cases, Run(in), run.name);
    }
}

// ---------------------------------------------------------------------------------------
// Past frames: indices 0..2 pick their own texture, every other index the oldest one

TEST_F(ShaderLibrary, EchoAtPicksPastFrameByIndex) {
    const Vec4 colours[4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                             {1.0f, 1.0f, 0.0f, 0.5f}};
    LibraryInputs in;
    for (int i = 0; i < 4; ++i) in.echo[i] = FilledTexture(colours[i]);
    Check({
              {"echoAt( 0, vec2( 0.5 ) )", colours[0]},
              {"echoAt( 1, vec2( 0.5 ) )", colours[1]},
              {"echoAt( 2, vec2( 0.5 ) )", colours[2]},
              {"echoAt( 3, vec2( 0.5 ) )", colours[3]},
              {"echoAt( 7, vec2( 0.5 ) )", colours[3]},
              {"echoAt( -1, vec2( 0.5 ) )", colours[3]},
              {"echoAt( 4, vec2( 0.5 ) )", colours[3]},
              {"echoAt( 1, vec2( -3.0, 9.0 ) )", colours[1]},
          },
          in);
}

// ---------------------------------------------------------------------------------------
// 3D relief on flat mask fields (a 1x1 field: every neighbour read is the same texel, so
// all gradients are zero), and the rim tube's zero width.

struct FieldRun {
    const char* name;
    Vec4 field;           // r mask, g soft, b wide, a luma
    float volume[6];      // vol3D(colour) / colour for the amounts in kAmounts (NaN: not checked)
    float contourRim[4];  // rimTube3 with width 0.5 on the field (NaN: not checked)
};

TEST_F(ShaderLibrary, ReliefOnFlatFieldsAndZeroWidthRim) {
    const float nan = kUnchecked;
    const float amounts[6] = {1.0f, 0.5f, 0.002f, 0.001f, 0.0f, -1.0f};
    const Vec4 colour = {0.2f, 0.5f, 0.8f};

    // A field whose wide blur sits on the tube's contour (0.5 + 0.2 * inset): an untextured
    // tube seen head-on, lit by its diffuse term only.
    const float lz = 0.7f / std::sqrt(0.4f * 0.4f + 0.6f * 0.6f + 0.7f * 0.7f);
    const float tube = (0.2f + 0.6f * lz) * (0.45f + 0.7f * lz);

    const FieldRun runs[] = {
        // wide blur 1 (an unkeyed full frame): the colour comes back unchanged
        {"FlatFullField", {1.0f, 1.0f, 1.0f, 0.5f}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0}},
        // wide blur 0.3: occlusion 0.45 * smoothstep(0, 0.6, 0.3) + 0.55 = 0.775
        {"FlatLowWideBlur", {1.0f, 1.0f, 0.3f, 0.5f}, {0.775f, 0.8875f, 0.99955f, 1, 1, 1}, {0, 0, 0, 0}},
        // no person: the relief weight is 0
        {"EmptyField", {0.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0}},
        {"FieldOnTubeContour", {1.0f, 1.0f, 0.57f, 0.5f}, {nan, nan, nan, 1, 1, 1}, {tube, tube, tube, 1.0f}},
        // a field of NaN: amounts up to 0.001 and zero widths must not look at it
        {"NanField", {nan, nan, nan, nan}, {nan, nan, nan, 1, 1, 1}, {nan, nan, nan, nan}},
    };

    std::vector<std::string> expressions;
    for (float amt : amounts)
        expressions.push_back(V3("vol3D( vec3( 0.2, 0.5, 0.8 ), vec2( 0.5 ), " + Literal(amt) + " )"));
    const float widths[3] = {0.0f, 0.001f, -1.0f};
    for (float w : widths)
        expressions.push_back("rimTube3( vec2( 0.5 ), " + Literal(w) +
                              ", vec3( 0.2 ), vec3( 0.8 ), vec3( 1.0 ), 0.9, 0.35, 0.55 )");
    expressions.push_back("rimTube3( vec2( 0.5 ), 0.5, vec3( 0.2 ), vec3( 0.8 ), vec3( 1.0 ), 0.9, 0.35, 0.0 )");
    expressions.push_back("vol3DPM( vec4( 0.1, 0.25, 0.4, 0.5 ), vec2( 0.5 ), 0.0 )");

    ASSERT_TRUE(Build(expressions));
    for (const FieldRun& run : runs) {
        LibraryInputs in;
        in.field = FilledTexture(run.field);
        std::vector<LibraryCase> cases;
        for (int i = 0; i < 6; ++i) {
            const float f = run.volume[i];
            cases.push_back({expressions[i], {colour.x * f, colour.y * f, colour.z * f, 0.0f}});
        }
        for (int i = 0; i < 3; ++i) cases.push_back({expressions[6 + i], {0.0f, 0.0f, 0.0f, 0.0f}});
        cases.push_back({expressions[9], {run.contourRim[0], run.contourRim[1], run.contourRim[2], run.contourRim[3]},
                         1e-4f});
        cases.push_back({expressions[10], {0.1f, 0.25f, 0.4f, 0.5f}});
        ExpectCases(cases, Run(in), run.name);
    }
}

}  // namespace
