// Proves that the OBS filter's frame leaves OBS's GL state exactly as OBS had it: with a
// context set up the way OBS hands it to a filter (its program, draw and read framebuffers,
// viewport, vertex array, buffers, textures on several units, a sampler, blending and the
// other switches on, odd functions and masks), a real plug-in frame (the built QuorVantor.so
// through the in-context driver, its input copied out of an sRGB texture) runs in the default
// state the test host's contract check asks for, and afterwards every value reads back as
// the fixture set it. Also that the copy out of the sRGB texture keeps its bytes, and that the
// frame drawn this way equals the test host's frame of the same picture.
#include <gtest/gtest.h>

#include <vector>

#include "host/plugin_library.h"
#include "obs/frame_copy.h"
#include "obs/gl_state_keeper.h"
#include "testhost/gl_state_contract.h"
#include "tests/gl/gl_fixture.h"

namespace {

constexpr int kWidth = 48, kHeight = 32;

GLuint LinkedProgram() {
    const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

GLuint Texture(GLenum target, GLenum format = GL_RGBA8) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(target, t);
    if (target == GL_TEXTURE_2D) glTexImage2D(target, 0, format, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);  // one level, complete, as OBS makes its textures
    return t;
}

GLuint FramebufferAround(GLuint texture) {
    GLuint f = 0;
    glGenFramebuffers(1, &f);
    glBindFramebuffer(GL_FRAMEBUFFER, f);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return f;
}

// One piece of state: how to read it and the value OBS's stand-in set.
struct Expected {
    const char* what;
    GLenum query;
    GLint value;
    int unit = -1;  // texture unit for per-unit bindings
};

GLint Read(const Expected& e) {
    GLint active = 0, v = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    if (e.unit >= 0) glActiveTexture(GL_TEXTURE0 + e.unit);
    if (e.query == GL_BLEND || e.query == GL_DEPTH_TEST || e.query == GL_CULL_FACE || e.query == GL_SCISSOR_TEST ||
        e.query == GL_STENCIL_TEST || e.query == GL_FRAMEBUFFER_SRGB)
        v = glIsEnabled(e.query);
    else if (e.query == GL_DEPTH_WRITEMASK) {
        GLboolean b = GL_TRUE;
        glGetBooleanv(e.query, &b);
        v = b;
    } else if (e.query == GL_COLOR_WRITEMASK) {
        GLboolean m[4];
        glGetBooleanv(e.query, m);
        v = m[0] | (m[1] << 1) | (m[2] << 2) | (m[3] << 3);
    } else if (e.query == GL_VIEWPORT) {
        GLint vp[4];
        glGetIntegerv(e.query, vp);
        v = vp[0] + 10 * vp[1] + 100 * vp[2] + 10000 * vp[3];
    } else {
        glGetIntegerv(e.query, &v);
    }
    glActiveTexture(static_cast<GLenum>(active));
    return v;
}

class ObsStateTest : public qvtest::GLTest {};

TEST_F(ObsStateTest, AFilterFrameGivesBackEveryPieceOfObsState) {
    qvhost::PluginLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.Load(QV_PLUGIN_PATH, nullptr, &error)) << error;

    // OBS's side: its own objects, bound the way a filter's video_render finds them.
    const GLuint program = LinkedProgram();
    const GLuint obsTarget = Texture(GL_TEXTURE_2D), obsRead = Texture(GL_TEXTURE_2D);
    const GLuint drawFbo = FramebufferAround(obsTarget), readFbo = FramebufferAround(obsRead);
    const GLuint source = Texture(GL_TEXTURE_2D, GL_SRGB8_ALPHA8);  // the texrender's picture
    const GLuint output = Texture(GL_TEXTURE_2D);                   // the filter's output texture
    std::vector<GLuint> unitTextures;
    for (int unit = 0; unit < 8; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        unitTextures.push_back(Texture(GL_TEXTURE_2D));
    }
    glActiveTexture(GL_TEXTURE3);
    const GLuint cube = Texture(GL_TEXTURE_CUBE_MAP);
    GLuint sampler = 0, vao = 0, buffers[3] = {};
    glGenSamplers(1, &sampler);
    glBindSampler(2, sampler);
    glActiveTexture(GL_TEXTURE5);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(3, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBindBuffer(GL_UNIFORM_BUFFER, buffers[2]);
    glUseProgram(program);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glViewport(1, 2, 30, 20);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);

    std::vector<Expected> expected = {
        {"program", GL_CURRENT_PROGRAM, static_cast<GLint>(program)},
        {"draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING, static_cast<GLint>(drawFbo)},
        {"read framebuffer", GL_READ_FRAMEBUFFER_BINDING, static_cast<GLint>(readFbo)},
        {"viewport", GL_VIEWPORT, 1 + 20 + 3000 + 200000},
        {"active texture unit", GL_ACTIVE_TEXTURE, GL_TEXTURE5},
        {"cube map on unit 3", GL_TEXTURE_BINDING_CUBE_MAP, static_cast<GLint>(cube), 3},
        {"sampler on unit 2", GL_SAMPLER_BINDING, static_cast<GLint>(sampler), 2},
        {"vertex array", GL_VERTEX_ARRAY_BINDING, static_cast<GLint>(vao)},
        {"array buffer", GL_ARRAY_BUFFER_BINDING, static_cast<GLint>(buffers[0])},
        {"element buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING, static_cast<GLint>(buffers[1])},
        {"uniform buffer", GL_UNIFORM_BUFFER_BINDING, static_cast<GLint>(buffers[2])},
        {"blending", GL_BLEND, GL_TRUE},
        {"blend source", GL_BLEND_SRC_RGB, GL_SRC_ALPHA},
        {"blend destination", GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA},
        {"blend alpha destination", GL_BLEND_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"blend alpha equation", GL_BLEND_EQUATION_ALPHA, GL_MAX},
        {"sRGB writes", GL_FRAMEBUFFER_SRGB, GL_TRUE},
        {"scissor test", GL_SCISSOR_TEST, GL_TRUE},
        {"depth test", GL_DEPTH_TEST, GL_TRUE},
        {"depth function", GL_DEPTH_FUNC, GL_LEQUAL},
        {"culling", GL_CULL_FACE, GL_TRUE},
        {"culled face", GL_CULL_FACE_MODE, GL_FRONT},
        {"front face", GL_FRONT_FACE, GL_CW},
        {"stencil test", GL_STENCIL_TEST, GL_TRUE},
        {"colour mask", GL_COLOR_WRITEMASK, 7},
        {"depth mask", GL_DEPTH_WRITEMASK, GL_FALSE},
        {"unpack alignment", GL_UNPACK_ALIGNMENT, 1},
        {"pack alignment", GL_PACK_ALIGNMENT, 2},
    };
    for (int unit = 0; unit < 8; ++unit)
        expected.push_back({"2D texture on a unit", GL_TEXTURE_BINDING_2D, static_cast<GLint>(unitTextures[unit]), unit});
    for (const Expected& e : expected) ASSERT_EQ(Read(e), e.value) << "fixture: " << e.what;

    // The filter's frame, as plugin_filter.cpp runs it.
    qvobs::GlStateKeeper keeper;
    keeper.Capture();
    qvobs::GlStateKeeper::EnterPluginState();
    const qvtesthost::HostBindings obsBindings = qvtesthost::CaptureHostBindings();
    for (const std::string& line : qvtesthost::CheckContract(obsBindings, "entering the plug-in's state"))
        ADD_FAILURE() << line;
    const FFInstanceID instance = plugin.Instantiate(kWidth, kHeight);
    ASSERT_NE(instance, nullptr);
    qvobs::FrameCopy copy;
    ASSERT_TRUE(copy.Prepare(kWidth, kHeight, output));
    copy.CopyIn(source);
    glBindFramebuffer(GL_FRAMEBUFFER, copy.OutputFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    const FFGLTextureStruct input{kWidth, kHeight, kWidth, kHeight, copy.InputTexture()};
    EXPECT_TRUE(plugin.ProcessFrame(instance, input, copy.OutputFramebuffer()));
    EXPECT_TRUE(plugin.Deinstantiate(instance));
    copy.Release();
    keeper.Restore();

    for (const Expected& e : expected) EXPECT_EQ(Read(e), e.value) << "after the frame: " << e.what;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Back to the default state for the fixture's own check, and OBS's objects away.
    qvobs::GlStateKeeper::EnterPluginState();
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 0, 0);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &drawFbo);
    glDeleteFramebuffers(1, &readFbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(3, buffers);
    glDeleteSamplers(1, &sampler);
    for (GLuint t : unitTextures) glDeleteTextures(1, &t);
    for (GLuint t : {obsTarget, obsRead, source, output, cube}) glDeleteTextures(1, &t);
}

TEST_F(ObsStateTest, TheCopyOutOfObsSrgbTextureKeepsItsBytesAndTheFrameEqualsTheTestHosts) {
    const qvhost::Image picture = qvtest::RampPicture(kWidth, kHeight);
    // OBS's texrender: the same bytes in an sRGB texture.
    GLuint source = 0, output = 0;
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // as OBS makes its textures
    glGenTextures(1, &output);
    glBindTexture(GL_TEXTURE_2D, output);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    qvobs::FrameCopy copy;
    ASSERT_TRUE(copy.Prepare(kWidth, kHeight, output));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    copy.CopyIn(source);
    std::vector<uint8_t> copied(picture.rgba.size());
    glBindTexture(GL_TEXTURE_2D, copy.InputTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, copied.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    EXPECT_EQ(copied, picture.rgba) << "the input texture holds other bytes than OBS's picture";

    // The in-context frame into the sRGB output texture ...
    qvhost::PluginLibrary plugin;
    std::string error;
    qvhost::PluginHost host;  // the reference, below
    ASSERT_TRUE(host.Load(QV_PLUGIN_PATH, &error)) << error;
    ASSERT_TRUE(plugin.Load(QV_PLUGIN_PATH, nullptr, &error)) << error;
    const FFInstanceID instance = plugin.Instantiate(kWidth, kHeight);
    ASSERT_NE(instance, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, copy.OutputFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    const FFGLTextureStruct input{kWidth, kHeight, kWidth, kHeight, copy.InputTexture()};
    const int grain = host.FindParameter("Grain");  // noise differs from instance to instance
    ASSERT_GE(grain, 0);
    ASSERT_TRUE(plugin.SetParameter(instance, static_cast<FFUInt32>(grain), 0.0f));
    ASSERT_TRUE(plugin.SetTime(instance, 0.0));
    ASSERT_TRUE(plugin.ProcessFrame(instance, input, copy.OutputFramebuffer()));
    std::vector<uint8_t> drawn(picture.rgba.size());
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 0, 0);
    plugin.Deinstantiate(instance);
    copy.Release();
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &output);

    // ... equals the test host's frame of the same picture in a plain RGBA8 framebuffer.
    auto reference = host.Instantiate(kWidth, kHeight, &error);
    ASSERT_NE(reference, nullptr) << error;
    auto in = qvhost::InputTexture::Create(picture);
    auto target = qvhost::HostFramebuffer::Create(kWidth, kHeight);
    ASSERT_TRUE(reference->SetParameter(static_cast<FFUInt32>(grain), 0.0f));
    ASSERT_TRUE(reference->SetTime(0.0));
    ASSERT_TRUE(reference->ProcessFrame(in, target));
    const std::vector<uint8_t> expected = target.ReadRGBA8();
    reference->Deinstantiate();
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    ASSERT_EQ(drawn.size(), expected.size());
    int differing = 0, largest = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        differing += drawn[i] != expected[i];
        largest = std::max(largest, std::abs(drawn[i] - expected[i]));
    }
    EXPECT_EQ(differing, 0) << "bytes differ from the test host's frame, by up to " << largest;
    EXPECT_NE(drawn, picture.rgba) << "the plug-in left the picture as it was";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 0, 0);
}

}  // namespace
