// One filter instance in this process, with the effect linked in (not through its frei0r
// entry points), in a context the test can refuse to make current. Proves that an instance
// destroyed while its own context cannot be made current, with a host's context current on
// the thread (MLT destroys instances on its main thread, where an editor draws), deletes none
// of the host's GL objects.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "host/egl_context.h"
#include "testhost/gl_census.h"
#include "frei0r/filter_context.h"
#include "frei0r/filter_instance.h"
#include "frei0r/filter_plugin.h"

namespace {

constexpr int kWidth = 32, kHeight = 24;

// The filter's own context, refusing to become current while `refuse` is set.
class RefusingContext final : public qvfrei0r::FilterContext {
public:
    RefusingContext(std::unique_ptr<FilterContext> real, const bool* refuse) : real_(std::move(real)), refuse_(refuse) {}

protected:
    bool Enter(std::string* error) override {
        if (*refuse_) {
            *error = "refused by the test";
            return false;
        }
        scope_.emplace(*real_, error);
        return scope_->Current();
    }
    void Leave() override { scope_.reset(); }

private:
    std::unique_ptr<FilterContext> real_;
    const bool* refuse_;
    std::optional<Scope> scope_;
};

qvfrei0r::FilterPlugin& Plugin() {
    static qvfrei0r::FilterPlugin* plugin = [] {
        auto* p = new qvfrei0r::FilterPlugin;  // lives until exit, as the filter's does
        std::string error;
        EXPECT_TRUE(p->Open(&error)) << error;
        return p;
    }();
    return *plugin;
}

// A host's own objects, numbered from 1 like every context's.
struct HostObjects {
    std::vector<GLuint> textures = std::vector<GLuint>(24), buffers = std::vector<GLuint>(8),
                        framebuffers = std::vector<GLuint>(4), arrays = std::vector<GLuint>(4);
    HostObjects() {
        glGenTextures(24, textures.data());
        for (GLuint t : textures) glBindTexture(GL_TEXTURE_2D, t);
        glGenBuffers(8, buffers.data());
        for (GLuint b : buffers) glBindBuffer(GL_ARRAY_BUFFER, b);
        glGenFramebuffers(4, framebuffers.data());
        for (GLuint f : framebuffers) glBindFramebuffer(GL_FRAMEBUFFER, f);
        glGenVertexArrays(4, arrays.data());
        for (GLuint a : arrays) glBindVertexArray(a);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        programs[0] = glCreateProgram();
        programs[1] = glCreateProgram();
    }
    GLuint programs[2];
};

TEST(Frei0rInstance, EndedWithoutItsContextDeletesNoneOfTheHostsObjects) {
    qvhost::HeadlessGL hostGl;
    std::string error;
    const qvhost::HeadlessGL::ContextId host = hostGl.CreateAndMakeCurrent(&error);
    ASSERT_GE(host, 0) << error;
    const HostObjects objects;
    const int hostLive = qvtesthost::CountLiveGLObjects(256);
    ASSERT_GE(hostLive, 42);

    bool refuse = false;
    std::unique_ptr<qvfrei0r::FilterContext> real = qvfrei0r::FilterContext::Create(&error);
    ASSERT_TRUE(real) << error;
    std::unique_ptr<qvfrei0r::FilterInstance> instance = qvfrei0r::FilterInstance::CreateIn(
        std::make_unique<RefusingContext>(std::move(real), &refuse), Plugin(), kWidth, kHeight, &error);
    ASSERT_TRUE(instance) << error;
    const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, 0, 25.0);
    std::vector<uint8_t> out(in.rgba.size());
    instance->Update(0.0, reinterpret_cast<const uint32_t*>(in.rgba.data()), reinterpret_cast<uint32_t*>(out.data()));
    EXPECT_NE(out, in.rgba) << "drawn";
    ASSERT_EQ(hostGl.Current(), host) << "the filter put the host's context back";

    refuse = true;
    instance.reset();
    EXPECT_EQ(hostGl.Current(), host);
    EXPECT_EQ(qvtesthost::CountLiveGLObjects(256), hostLive) << "the host's objects, by number";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    hostGl.ReleaseCurrent();
}

}  // namespace
