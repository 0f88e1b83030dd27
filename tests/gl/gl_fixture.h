// Shared set-up of the GL tests: one headless context for the whole process (a destroyed
// context's address can come back for the next one, which would confuse per-context caches),
// the built plug-in loaded through the test host, and a census of live GL objects.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/egl_context.h"
#include "testhost/gl_census.h"
#include "testhost/gl_state_contract.h"
#include "host/gl_textures.h"
#include "host/image.h"
#include "host/plugin_host.h"

namespace qvtest {

inline qvhost::HeadlessGL& ProcessGL() {
    static qvhost::HeadlessGL* gl = new qvhost::HeadlessGL;  // lives until exit
    return *gl;
}

// The context every test works in; created on first use.
inline qvhost::HeadlessGL::ContextId MainContext() {
    static const qvhost::HeadlessGL::ContextId id = [] {
        std::string error;
        const auto created = ProcessGL().CreateContext(&error);
        if (created < 0)
            ADD_FAILURE() << "no headless GL context: " << error;
        return created;
    }();
    return id;
}

// Number of live GL names of every kind among the first `range` names.
inline int LiveGLObjects(GLuint range = 4096) { return qvtesthost::CountLiveGLObjects(range); }

// Makes the process context current and puts it in the default state a host hands over.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto context = MainContext();
        ASSERT_GE(context, 0);
        std::string error;
        ASSERT_TRUE(ProcessGL().MakeCurrent(context, &error)) << error;
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
    }
    // Whatever framebuffer and viewport the test bound last, nothing else may be left behind.
    void TearDown() override { ExpectHostState("the end of the test", qvtesthost::CaptureHostBindings()); }

    // After every call into the core library the context must be back in the state a host
    // hands over (by default host framebuffer 0 and the zero viewport SetUp left).
    static void ExpectHostState(const std::string& after, const qvtesthost::HostBindings& host = {}) {
        std::string report;
        for (const std::string& line : qvtesthost::CheckContract(host, after))
            report += line + "\n";
        EXPECT_TRUE(report.empty()) << report;
    }
};

// GLTest with the built plug-in loaded through the test host.
class PluginTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        std::string error;
        ASSERT_TRUE(host_.Load(QV_PLUGIN_PATH, &error)) << error;
    }
    void TearDown() override {
        EXPECT_TRUE(host_.Violations().empty()) << host_.ViolationReport();
        GLTest::TearDown();
    }

    std::unique_ptr<qvhost::PluginInstance> Instantiate(int width, int height) {
        std::string error;
        auto instance = host_.Instantiate(width, height, &error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    qvhost::PluginHost host_;
};

// A small opaque test picture with a horizontal and a vertical ramp (straight alpha).
inline qvhost::Image RampPicture(int width, int height, float alpha = 1.0f) {
    qvhost::Image image(width, height, qvhost::Alpha::Straight, qvhost::Origin::BottomLeft);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(255 * x / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(255 * y / std::max(1, height - 1));
            p[2] = 128;
            p[3] = static_cast<uint8_t>(255 * alpha);
        }
    return image;
}

}  // namespace qvtest
