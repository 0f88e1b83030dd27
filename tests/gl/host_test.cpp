// Tests of the test host itself (host/): the headless context, the context-state contract
// checker, the host-side GL helpers, PNG in/out and the sample picture; plus one smoke test
// that drives the built plug-in (QV_PLUGIN_PATH) through the host.
#define GLEW_NO_GLU
#include <GL/glew.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/egl_context.h"
#include "testhost/gl_state_contract.h"
#include "host/gl_textures.h"
#include "host/image.h"
#include "host/plugin_host.h"
#include "testhost/png_io.h"
#include "testhost/sample_picture.h"

namespace {

using qvhost::Alpha;
using qvhost::Image;
using qvhost::Origin;

// One headless context for the whole suite, made current before every test.
class HostGl : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first HostGl test, so the tests share one context
    // instead of each paying to create it. Valid context ids are zero or higher, and a negative
    // one means creation failed and error holds the reason.
    static void SetUpTestSuite() {
        gl_ = new qvhost::HeadlessGL;
        std::string error;
        context_ = gl_->CreateAndMakeCurrent(&error);
        ASSERT_GE(context_, 0) << error;
    }
    static void TearDownTestSuite() {
        // The pointer goes back to null after the delete, so SetUp's null check can tell a missing
        // host from a live one, and a repeated suite run starts from the same state as the first.
        delete gl_;
        gl_ = nullptr;
    }
    // Tests here switch contexts and leave GL state behind, so each one starts by undoing that.
    // The order matters: GL state belongs to the current context, so the context has to be made
    // current before its defaults are restored.
    void SetUp() override {
        ASSERT_NE(gl_, nullptr);
        std::string error;
        ASSERT_TRUE(gl_->MakeCurrent(context_, &error)) << error;
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
    }

    // These are static because GoogleTest builds a new fixture object for each test, while the
    // context has to outlive them all.
    static qvhost::HeadlessGL* gl_;
    static qvhost::HeadlessGL::ContextId context_;
};
qvhost::HeadlessGL* HostGl::gl_ = nullptr;
qvhost::HeadlessGL::ContextId HostGl::context_ = -1;

// Both fragments have to occur in the same line, so a label and its finding can be checked as a
// pair. An empty b accepts a match on a alone, and an empty list gives false.
bool AnyContains(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && (b.empty() || l.find(b) != std::string::npos);
    });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The process id keeps test processes running at the same time from overwriting each other's
// files. Within one process the same name gives the same path, so each test picks its own.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("qvhost_" + std::to_string(getpid()) + "_" + name)).string();
}

// ---------------------------------------------------------------------------------------
// Context

TEST_F(HostGl, ContextIsOpenGL41CoreAndCurrent) {
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // Folding the version into one number lets later versions pass: 4.1 gives 41 and 4.6 gives 46,
    // while 3.3 gives 33 and fails.
    EXPECT_GE(major * 10 + minor, 41);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(qvhost::CurrentContextKey(), gl_->NativeContext(context_));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HostGl, SecondContextIsSeparateAndSwitchable) {
    std::string error;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);  // a name becomes a texture when first bound
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsTexture(texture));

    const auto second = gl_->CreateContext(&error);
    ASSERT_GE(second, 0) << error;
    ASSERT_TRUE(gl_->MakeCurrent(second, &error)) << error;
    EXPECT_EQ(qvhost::CurrentContextKey(), gl_->NativeContext(second));
    EXPECT_NE(gl_->NativeContext(second), gl_->NativeContext(context_));
    // Texture names belong to a context or its share group. The second context has created no
    // textures, so the name from the first one must be unknown here; a true result would mean the
    // two share objects.
    EXPECT_FALSE(glIsTexture(texture)) << "contexts must not share objects unless asked to";

    // The first context is made current again before the second is destroyed. The checks that
    // follow show that its texture survived the switch and that destroying the other context does
    // not disturb the current one.
    ASSERT_TRUE(gl_->MakeCurrent(context_, &error)) << error;
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(gl_->DestroyContext(second));
    EXPECT_EQ(qvhost::CurrentContextKey(), gl_->NativeContext(context_));
    // The delete has to run with the first context current, because the name means nothing in any
    // other.
    glDeleteTextures(1, &texture);
}

// ---------------------------------------------------------------------------------------
// Contract checker

TEST_F(HostGl, ContractCleanStateHasNoViolation) {
    // This is the baseline for the contract tests: with no GL call between Before and After, the
    // list must be empty. Without it, a checker that complained about default state could still
    // pass the detection tests.
    qvtesthost::GlStateContract contract;
    contract.Before();
    EXPECT_TRUE(contract.After("nothing").empty()) << contract.Report();
}

TEST_F(HostGl, ContractDetectsLeftBoundTextureOnAnyUnit) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    qvtesthost::GlStateContract contract;
    contract.Before();
    // Selecting unit 5 and binding there are two separate faults, the changed active unit and the
    // texture left on it, and the test expects a line for each.
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_3D, texture);
    const auto found = contract.After("code 17 (process frame)");
    EXPECT_TRUE(AnyContains(found, "code 17 (process frame)", "GL_TEXTURE_3D on unit 5")) << Joined(found);
    EXPECT_TRUE(AnyContains(found, "active texture unit is GL_TEXTURE5")) << Joined(found);
    // This contract has seen one After call so far, so its accumulated list must be as long as the
    // list that call returned.
    EXPECT_EQ(contract.Violations().size(), found.size());
    // Repaired: the same fault is not reported again after the next call.
    EXPECT_TRUE(qvtesthost::CheckContract(qvtesthost::CaptureHostBindings(), "next").empty());

    // The last unit is scanned too (a fresh name: a texture keeps its first target).
    GLuint texture2d = 0;
    glGenTextures(1, &texture2d);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    contract.Before();
    // Units count from zero, so the last one is units - 1; with 80 units that is unit 79. Asking
    // the driver for the limit keeps the test valid on any implementation.
    glActiveTexture(GL_TEXTURE0 + units - 1);
    glBindTexture(GL_TEXTURE_2D, texture2d);
    // Going back to unit 0 leaves the texture binding as the only difference, which is why exactly
    // one line is expected below. It also shows that After returns only the findings of its own
    // call, although the same contract reported others earlier.
    glActiveTexture(GL_TEXTURE0);
    const auto last = contract.After("call");
    EXPECT_EQ(last.size(), 1u) << Joined(last);
    EXPECT_TRUE(AnyContains(last, "GL_TEXTURE_2D on unit " + std::to_string(units - 1))) << Joined(last);
    glDeleteTextures(1, &texture2d);
    glDeleteTextures(1, &texture);
}

TEST_F(HostGl, ContractDetectsProgramViewportAndFramebufferChanges) {
    qvhost::HostFramebuffer host = qvhost::HostFramebuffer::Create(40, 20);
    qvhost::HostFramebuffer other = qvhost::HostFramebuffer::Create(8, 8);
    ASSERT_TRUE(host.Valid() && other.Valid());
    // This has to come before contract.Before(), so that the recorded host state is this
    // framebuffer and the viewport (0, 0, 40, 20) rather than the defaults. The messages and the
    // repair checks below depend on those values.
    host.BindForFrame();

    const GLuint program = glCreateProgram();  // an empty program cannot be made current: link one
    // A vertex shader alone is enough, since the program only has to link so that glUseProgram
    // accepts it. Nothing is drawn with it.
    const char* vs = "#version 410 core\nvoid main(){ gl_Position = vec4(0.0); }";
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &vs, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    qvtesthost::GlStateContract contract;
    contract.Before();
    glUseProgram(program);
    glViewport(1, 2, 3, 4);
    // Only the draw target changes and the read target stays on the host's framebuffer. The test
    // can then check that the two are compared separately and that the untouched one is not
    // reported.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, other.Framebuffer());
    const auto found = contract.After("code 17 (process frame)");
    EXPECT_TRUE(AnyContains(found, "program " + std::to_string(program) + " left current")) << Joined(found);
    EXPECT_TRUE(AnyContains(found, "viewport is (1, 2, 3, 4) (host had (0, 0, 40, 20))")) << Joined(found);
    EXPECT_TRUE(AnyContains(found, "draw framebuffer is " + std::to_string(other.Framebuffer()))) << Joined(found);
    EXPECT_FALSE(AnyContains(found, "read framebuffer")) << Joined(found);

    // Repaired to the host's bindings.
    GLint draw = 0, vp[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_VIEWPORT, vp);
    // The repair must go back to what Before recorded, not to framebuffer 0, because a host may
    // have its own target bound when it makes a call.
    EXPECT_EQ(static_cast<GLuint>(draw), host.Framebuffer());
    EXPECT_EQ(vp[2], 40);
    glDeleteShader(shader);
    glDeleteProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(HostGl, ContractDetectsFixedFunctionStateBindingsAndErrors) {
    GLuint vao = 0, buffer = 0, sampler = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glGenSamplers(1, &sampler);

    qvtesthost::GlStateContract contract;
    contract.Before();
    glEnable(GL_BLEND);
    // One glBlendFunc call sets the source and destination factors for both RGB and alpha. The
    // checks below look at source RGB and destination alpha, so both halves of the state have to
    // be inspected.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CW);
    glBindVertexArray(vao);
    // The GL_ARRAY_BUFFER binding is context state and not part of the vertex array object, so it
    // needs its own check even though a vertex array was left bound too.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBindSampler(3, sampler);
    // A rejected enum changes no state but sets the GL error flag, which stays set until
    // glGetError reads it. After can therefore still find it once the other calls are done.
    glEnable(0xDEAD);  // GL_INVALID_ENUM
    const auto found = contract.After("code 8 (set parameter)");
    const std::string all = Joined(found);
    EXPECT_TRUE(AnyContains(found, "code 8 (set parameter)", "GL_BLEND left enabled")) << all;
    EXPECT_TRUE(AnyContains(found, "blend source RGB factor is GL_SRC_ALPHA")) << all;
    EXPECT_TRUE(AnyContains(found, "blend destination alpha factor is GL_ONE_MINUS_SRC_ALPHA")) << all;
    EXPECT_TRUE(AnyContains(found, "GL_SCISSOR_TEST left enabled")) << all;
    EXPECT_TRUE(AnyContains(found, "GL_STENCIL_TEST left enabled")) << all;
    EXPECT_TRUE(AnyContains(found, "depth func is GL_LEQUAL")) << all;
    EXPECT_TRUE(AnyContains(found, "colour write mask of draw buffer 0 is (1, 1, 1, 0)")) << all;
    EXPECT_TRUE(AnyContains(found, "depth write mask")) << all;
    EXPECT_TRUE(AnyContains(found, "front face is GL_CW")) << all;
    EXPECT_TRUE(AnyContains(found, "vertex array " + std::to_string(vao))) << all;
    EXPECT_TRUE(AnyContains(found, "GL_ARRAY_BUFFER")) << all;
    EXPECT_TRUE(AnyContains(found, "GL_UNIFORM_BUFFER")) << all;
    EXPECT_TRUE(AnyContains(found, "sampler " + std::to_string(sampler) + " left bound on unit 3")) << all;
    EXPECT_TRUE(AnyContains(found, "glGetError() = GL_INVALID_ENUM")) << all;
    // A fresh capture and check must come back empty, which shows that After put back the
    // fixed-function state, cleared the bindings and consumed the error. Otherwise one fault would
    // be blamed on every later call.
    EXPECT_TRUE(qvtesthost::CheckContract(qvtesthost::CaptureHostBindings(), "after repair").empty());
    glDeleteSamplers(1, &sampler);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(HostGl, ContractBlamesPendingErrorOnEarlierCode) {
    glEnable(0xDEAD);  // error made before the call
    qvtesthost::GlStateContract contract;
    contract.Before();
    const auto found = contract.After("code 20 (set time)");
    // The error was already pending when Before ran, so it must give a single line worded as
    // coming before the call. Blaming the call itself would point at the wrong code.
    ASSERT_EQ(found.size(), 1u) << Joined(found);
    EXPECT_NE(found[0].find("before code 20 (set time)"), std::string::npos) << found[0];
}

// ---------------------------------------------------------------------------------------
// Images and PNG

Image Gradient(int w, int h) {
    Image img(w, h, Alpha::Straight, Origin::TopLeft);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.At(x, y);
            // Red runs over the full range from left to right: at width 37, x = 0 gives 0, x = 18
            // gives 127 and x = 36 gives 255. The max keeps a one-pixel-wide image from dividing
            // by zero; green does the same down the rows.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 255);
            // The top row is opaque and the rest get scattered alpha, for example (7 * 37 + 11) &
            // 255 = 14 at x = 7, y = 1. Colours under such low alpha would lose precision if they
            // were premultiplied on the way, so an exact comparison would show it.
            p[3] = static_cast<uint8_t>(y == 0 ? 255 : (x * 37 + y * 11) & 255);
        }
    return img;
}

TEST(HostImage, ConversionsFlipRowsAndPremultiply) {
    Image img(2, 2, Alpha::Straight, Origin::TopLeft);
    const uint8_t top[4] = {200, 100, 50, 128}, bottom[4] = {10, 20, 30, 255};
    std::copy(top, top + 4, img.At(0, 0));
    std::copy(bottom, bottom + 4, img.At(0, 1));
    const Image gl = qvhost::ToGlLayout(img);
    EXPECT_EQ(gl.alpha, Alpha::Premultiplied);
    EXPECT_EQ(gl.origin, Origin::BottomLeft);
    // GL row 0 is the picture's bottom row; alpha 255 is unchanged.
    EXPECT_EQ(std::vector<uint8_t>(gl.At(0, 0), gl.At(0, 0) + 4), std::vector<uint8_t>(bottom, bottom + 4));
    // 200 * 128 / 255 = 100.4 -> 100
    EXPECT_EQ(std::vector<uint8_t>(gl.At(0, 1), gl.At(0, 1) + 4), (std::vector<uint8_t>{100, 50, 25, 128}));
    const Image back = qvhost::ToFileLayout(gl);
    EXPECT_EQ(std::vector<uint8_t>(back.At(0, 1), back.At(0, 1) + 4), std::vector<uint8_t>(bottom, bottom + 4));
    // Premultiplying to 8 bits loses precision, so colours may come back one step off: 200 becomes
    // 100 at alpha 128, and 100 * 255 / 128 = 199.2 gives 199. The opaque row above has no such
    // loss and is compared exactly.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.At(0, 0)[c], top[c], 1);
}

TEST(HostPng, RoundTripIsExact) {
    const Image img = Gradient(37, 21);
    const std::string path = TempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(qvtesthost::WritePng(path, img, &error)) << error;
    Image read;
    ASSERT_TRUE(qvtesthost::ReadPng(path, &read, &error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(read.width, 37);
    EXPECT_EQ(read.height, 21);
    EXPECT_EQ(read.alpha, Alpha::Straight);
    EXPECT_EQ(read.origin, Origin::TopLeft);
    // The source image already has straight alpha and its top row first, the same layout ReadPng
    // returns, so no conversion rounding is involved and every byte has to match.
    EXPECT_EQ(read.rgba, img.rgba);
}

TEST(HostPng, WritesGlLayoutUprightAndStraight) {
    // A premultiplied, bottom-row-first picture as read back from GL: red at the bottom.
    Image gl(1, 2, Alpha::Premultiplied, Origin::BottomLeft);
    const uint8_t red[4] = {128, 0, 0, 128}, blue[4] = {0, 0, 255, 255};
    std::copy(red, red + 4, gl.At(0, 0));
    std::copy(blue, blue + 4, gl.At(0, 1));
    const std::string path = TempPath("gl.png");
    std::string error;
    ASSERT_TRUE(qvtesthost::WritePng(path, gl, &error)) << error;
    Image read;
    ASSERT_TRUE(qvtesthost::ReadPng(path, &read, &error)) << error;
    std::remove(path.c_str());
    // The file's first row is the top of the picture, which is GL row 1, so blue comes first. Red
    // moves to the second row and is divided by its alpha: 128 * 255 / 128 = 255.
    EXPECT_EQ(std::vector<uint8_t>(read.At(0, 0), read.At(0, 0) + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(read.At(0, 1), read.At(0, 1) + 4), (std::vector<uint8_t>{255, 0, 0, 128}));
}

TEST(HostPng, ReportsMissingAndInvalidFiles) {
    Image read;
    std::string error;
    EXPECT_FALSE(qvtesthost::ReadPng(TempPath("does-not-exist.png"), &read, &error));
    EXPECT_NE(error.find("does-not-exist.png"), std::string::npos) << error;
    const std::string path = TempPath("not-a-png.png");
    // Unlike the missing path above, this file opens without trouble, so the failure has to come
    // from checking its contents.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a PNG file at all", f);
    std::fclose(f);
    EXPECT_FALSE(qvtesthost::ReadPng(path, &read, &error));
    std::remove(path.c_str());
}

TEST(HostSamplePicture, KeyedFigureOverTransparency) {
    const Image a = qvtesthost::MakeSamplePicture(320, 180);
    const Image b = qvtesthost::MakeSamplePicture(320, 180);
    ASSERT_EQ(a.rgba, b.rgba) << "must be deterministic";
    EXPECT_EQ(a.alpha, Alpha::Straight);
    EXPECT_EQ(a.origin, Origin::TopLeft);
    // The bounds start outside the picture, minY below the last row and maxY above the first, so
    // the first visible pixel replaces both. The luma limits start reversed for the same reason.
    int opaque = 0, soft = 0, minY = a.height, maxY = -1;
    int minLuma = 255, maxLuma = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.At(x, y);
            if (p[3] == 0) {
                EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "transparent pixels are black";
                continue;
            }
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            if (p[3] == 255) {
                ++opaque;
                // The integer weights add up to 1000, so white gives exactly 255 and no
                // floating-point rounding enters. Only fully opaque pixels are measured, which
                // keeps soft edge pixels out of the range.
                const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
                minLuma = std::min(minLuma, luma);
                maxLuma = std::max(maxLuma, luma);
            } else {
                ++soft;
            }
        }
    for (int x : {0, a.width - 1})
        for (int y : {0, a.height - 1}) EXPECT_EQ(a.At(x, y)[3], 0) << "corner " << x << "," << y;
    // At 320 x 180 there are 57600 pixels, so the opaque count has to lie above 2880 and below
    // 28800.
    EXPECT_GT(opaque, a.width * a.height / 20) << "a figure, not a speck";
    EXPECT_LT(opaque, a.width * a.height / 2) << "mostly transparent background";
    EXPECT_GT(soft, 100) << "antialiased edge";
    EXPECT_LT(soft, opaque / 2) << "edge only 1-2 px wide";
    EXPECT_GT(maxY - minY, a.height * 7 / 10) << "the figure spans most of the height";
    EXPECT_GT(maxLuma - minLuma, 120) << "luminance varies inside the figure";
}

// ---------------------------------------------------------------------------------------
// Host-side GL objects

TEST_F(HostGl, InputTextureHoldsPremultipliedPictureBottomLeft) {
    // A 5 x 3 picture in an 8 x 4 texture leaves padding both to the right and above, so mixing up
    // the picture size and the texture size shows in either direction.
    Image img(5, 3, Alpha::Straight, Origin::TopLeft);
    const uint8_t topLeft[4] = {255, 0, 0, 255}, bottomLeft[4] = {0, 255, 0, 128};
    std::copy(topLeft, topLeft + 4, img.At(0, 0));
    std::copy(bottomLeft, bottomLeft + 4, img.At(0, 2));
    const uint8_t magenta[4] = {255, 0, 255, 255};
    qvtesthost::GlStateContract contract;
    contract.Before();
    qvhost::InputTexture tex = qvhost::InputTexture::Create(img, 8, 4, magenta);
    ASSERT_TRUE(tex.Valid());
    const FFGLTextureStruct record = tex.Record();
    EXPECT_EQ(record.Width, 5u);
    EXPECT_EQ(record.Height, 3u);
    EXPECT_EQ(record.HardwareWidth, 8u);
    EXPECT_EQ(record.HardwareHeight, 4u);
    EXPECT_EQ(record.Handle, tex.Name());

    int w = 0, h = 0;
    const std::vector<uint8_t> texels = qvhost::ReadTextureRGBA8(tex.Name(), &w, &h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    auto texel = [&](int x, int y) {
        // Texels are packed row by row with four bytes each, and the row length is the texture's
        // width, not the picture's. Texel (0, 2) therefore starts at (2 * 8 + 0) * 4 = byte 64.
        const uint8_t* p = &texels[(static_cast<size_t>(y) * w + x) * 4];
        return std::vector<uint8_t>(p, p + 4);
    };
    EXPECT_EQ(texel(0, 0), (std::vector<uint8_t>{0, 128, 0, 128})) << "bottom-left, premultiplied";
    EXPECT_EQ(texel(0, 2), (std::vector<uint8_t>{255, 0, 0, 255})) << "top-left of the picture at row height-1";
    EXPECT_EQ(texel(5, 0), (std::vector<uint8_t>{255, 0, 255, 255})) << "padding right of the picture";
    EXPECT_EQ(texel(0, 3), (std::vector<uint8_t>{255, 0, 255, 255})) << "padding above the picture";
    EXPECT_TRUE(contract.After("InputTexture::Create / ReadTextureRGBA8").empty()) << contract.Report();
}

TEST_F(HostGl, HostFramebufferBindsClearsAndReadsBack) {
    qvhost::HostFramebuffer fb = qvhost::HostFramebuffer::Create(6, 4);
    ASSERT_TRUE(fb.Valid());
    fb.Clear(1.0f, 0.5f, 0.0f, 1.0f);
    const std::vector<uint8_t> bytes = fb.ReadRGBA8();
    ASSERT_EQ(bytes.size(), 6u * 4u * 4u);
    EXPECT_EQ(bytes[0], 255);
    // Half intensity is 127.5 in 8 bits and may be stored as 127 or 128, hence the tolerance of
    // one step.
    EXPECT_NEAR(bytes[1], 128, 1);
    EXPECT_EQ(bytes[3], 255);
    const std::vector<float> floats = fb.ReadFloat();
    ASSERT_EQ(floats.size(), bytes.size());
    EXPECT_NEAR(floats[1], 0.5f, 1.0f / 255.0f);

    GLint draw = -1, read = -1, vp[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // The fixture's SetUp left framebuffer 0 bound, so zero here shows that Create, Clear and both
    // reads put the binding back. Starting draw at -1 keeps a failed query from passing as zero.
    EXPECT_EQ(draw, 0) << "helpers restore the bindings they found";
    fb.BindForFrame();
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(static_cast<GLuint>(draw), fb.Framebuffer());
    EXPECT_EQ(static_cast<GLuint>(read), fb.Framebuffer());
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[2], 6);
    EXPECT_EQ(vp[3], 4);
    const Image image = fb.ReadImage();
    EXPECT_EQ(image.alpha, Alpha::Premultiplied);
    EXPECT_EQ(image.origin, Origin::BottomLeft);
    EXPECT_EQ(image.rgba, bytes);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------------------
// Plug-in host

TEST(HostPlugin, LoadReportsMissingLibrary) {
    qvhost::PluginHost host;
    std::string error;
    EXPECT_FALSE(host.Load(TempPath("no-such-plugin.so"), &error));
    EXPECT_NE(error.find("no-such-plugin.so"), std::string::npos) << error;
    EXPECT_FALSE(host.Loaded());
    // With no library loaded there is no entry point to call, so the host has to answer FF_FAIL
    // itself.
    EXPECT_EQ(host.CallValue(FF_GET_INFO, 0).UIntValue, FF_FAIL);
}

// Smoke test through the built plug-in: identity, instantiate, two frames, teardown, and no
// context-state violation after any call.
TEST_F(HostGl, PluginSmokeTwoFramesWithoutViolations) {
    qvhost::PluginHost host;
    std::string error;
    ASSERT_TRUE(host.Load(QV_PLUGIN_PATH, &error)) << error;
    const PluginInfoStruct* info = host.Info();
    ASSERT_NE(info, nullptr);
    // The identifier is a four-character array without a terminating zero, so the length is passed
    // explicitly; building the string from the pointer alone would read past its end.
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QVN7");
    EXPECT_EQ(info->PluginType, FF_EFFECT);

    const Image picture = qvtesthost::MakeSamplePicture(64, 36);
    // The 64 x 36 picture sits in a 64 x 64 texture, so the plug-in has to scale its vertical
    // coordinates by 36 / 64 = 0.5625 to stay inside the picture.
    qvhost::InputTexture input = qvhost::InputTexture::Create(picture, 64, 64);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(64, 36);
    ASSERT_TRUE(input.Valid() && target.Valid());

    std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(64, 36, &error);
    ASSERT_NE(instance, nullptr) << error;
    // The second frame runs with whatever the first one left in the instance, so it covers the
    // path after first-time setup. Time and beat are set before each frame, at 0 and then 1/30 of
    // a second.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(instance->SetTime(frame / 30.0));
        EXPECT_TRUE(instance->SetBeatInfo(120.0f, 0.0f));
        EXPECT_TRUE(instance->ProcessFrame(input, target)) << "frame " << frame;
    }
    // Teardown is called explicitly so that its result can be checked, and the instance is
    // released before the violations are read. The final check then covers the teardown as well as
    // the frames.
    EXPECT_TRUE(instance->Deinstantiate());
    instance.reset();
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
