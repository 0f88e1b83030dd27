// Per-stage GPU timing through plugMain. FX_PASS_TIMES is read once when the plug-in loads:
// unset then, no query is ever made and nothing printed even after setting it; set then (each
// case in a process of its own, ctest entries PassTiming.*), the first line comes at the 30th
// render call with eight stage values, a stage without work near zero; render calls in other
// GL contexts, made and destroyed in turn, leave no GL error, and a host that times the whole
// call with its own elapsed-time query keeps it.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gl/memory_plugin.h"

namespace {

using qvtest::MemoryPlugin;

// The "passes ms:" lines in text, each as its eight values.
std::vector<std::vector<double>> PassLines(const std::string& text) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("passes ms:", 0) != 0)
            continue;
        std::vector<double> v(8, -1.0);
        const int read = std::sscanf(line.c_str(),
                                     "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf",
                                     &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
        EXPECT_EQ(read, 8) << line;
        lines.push_back(v);
    }
    return lines;
}

// A host's input and framebuffer in the current context.
struct HostFrame {
    qvhost::InputTexture input = qvhost::InputTexture::Create(qvtest::RampPicture(64, 36));
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(64, 36);

    void Render(qvhost::PluginInstance& instance, int count, double& time) {
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(instance.SetTime(time += 0.125));
            EXPECT_TRUE(instance.ProcessFrame(input, target));
        }
    }
};

class PassTimingOn : public qvtest::MemoryPluginTest {
protected:
    void SetUp() override {
        qvtest::MemoryPluginTest::SetUp();
        if (!std::getenv("FX_PASS_TIMES"))
            GTEST_SKIP() << "needs FX_PASS_TIMES when the plug-in loads (ctest entries PassTiming.*)";
        Load(MemoryPlugin::WithoutDelay);
    }
    double time_ = 16.0;
};

TEST_F(PassTimingOn, FirstLineAtTheThirtiethCall) {
    auto instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    HostFrame host;
    testing::internal::CaptureStderr();
    host.Render(*instance, 29, time_);
    EXPECT_TRUE(PassLines(testing::internal::GetCapturedStderr()).empty());

    testing::internal::CaptureStderr();
    host.Render(*instance, 1, time_);
    const auto first = PassLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(first.size(), 1u);
    double total = 0.0;
    for (double ms : first[0]) {
        EXPECT_GE(ms, 0.0);
        total += ms;
    }
    // The memory stages and the main pass draw; a full-size frame without debris has nothing
    // to blit and no debris: those stages measure next to nothing.
    EXPECT_GT(first[0][2] + first[0][3] + first[0][4] + first[0][5], 0.0);
    EXPECT_LE(first[0][6], 0.05 * total);
    EXPECT_LE(first[0][7], 0.05 * total);

    testing::internal::CaptureStderr();
    host.Render(*instance, 29, time_);
    EXPECT_TRUE(PassLines(testing::internal::GetCapturedStderr()).empty());
    testing::internal::CaptureStderr();
    host.Render(*instance, 1, time_);
    EXPECT_EQ(PassLines(testing::internal::GetCapturedStderr()).size(), 1u);
    instance->Deinstantiate();
}

TEST_F(PassTimingOn, SecondContextLeavesNoError) {
    // The host checks glGetError after every call (TearDown asserts it found nothing).
    auto& gl = qvtest::ProcessGL();
    const auto mainContext = qvtest::MainContext();
    auto first = Instantiate(64, 36);
    ASSERT_NE(first, nullptr);
    HostFrame mainHost;
    testing::internal::CaptureStderr();
    mainHost.Render(*first, 3, time_);

    std::string error;
    for (int round = 0; round < 2; ++round) {
        // A new context each round, after the previous one was destroyed.
        const auto other = gl.CreateContext(&error);
        ASSERT_GE(other, 0) << error;
        ASSERT_TRUE(gl.MakeCurrent(other, &error)) << error;
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        {
            auto second = Instantiate(64, 36);
            ASSERT_NE(second, nullptr);
            HostFrame otherHost;
            otherHost.Render(*second, 6, time_);
            second->Deinstantiate();
        }
        ASSERT_TRUE(gl.MakeCurrent(mainContext, &error)) << error;
        gl.DestroyContext(other);
        ASSERT_TRUE(gl.MakeCurrent(mainContext, &error)) << error;
        mainHost.Render(*first, 6, time_);
    }
    mainHost.Render(*first, 3, time_);
    // 30 render calls in all: their line still comes.
    EXPECT_EQ(PassLines(testing::internal::GetCapturedStderr()).size(), 1u);
    first->Deinstantiate();
}

TEST_F(PassTimingOn, HostTimerIsLeftAlone) {
    auto instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    HostFrame host;
    GLuint hostQuery = 0;
    glGenQueries(1, &hostQuery);
    glBeginQuery(GL_TIME_ELAPSED, hostQuery);
    host.Render(*instance, 2, time_);  // checked for GL errors after every call
    glEndQuery(GL_TIME_ELAPSED);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLuint64 elapsed = 0;
    glGetQueryObjectui64v(hostQuery, GL_QUERY_RESULT, &elapsed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(elapsed, 0u);
    glDeleteQueries(1, &hostQuery);
    instance->Deinstantiate();
}

class PassTimingOff : public qvtest::MemoryPluginTest {};

TEST_F(PassTimingOff, UnsetAtLoadStaysOffWhenSetLater) {
    if (std::getenv("FX_PASS_TIMES"))
        GTEST_SKIP() << "runs without FX_PASS_TIMES";
    Load(MemoryPlugin::WithoutDelay);
    setenv("FX_PASS_TIMES", "1", 1);  // too late: read when the plug-in loaded
    auto instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    HostFrame host;
    double time = 16.0;
    host.Render(*instance, 8, time);  // a second: the main program's copies are built by then
    qvtesthost::GLObjectWatch watch;
    watch.Begin();
    testing::internal::CaptureStderr();
    host.Render(*instance, 31, time);
    const std::string text = testing::internal::GetCapturedStderr();
    const qvtesthost::GLObjectChange change = watch.End();
    unsetenv("FX_PASS_TIMES");
    EXPECT_EQ(text.find("passes ms"), std::string::npos) << text;
    EXPECT_EQ(change.detail.find("query"), std::string::npos) << change.detail;
    EXPECT_LE(change.namesIssued, 0) << change.detail;
    instance->Deinstantiate();
}

}  // namespace
