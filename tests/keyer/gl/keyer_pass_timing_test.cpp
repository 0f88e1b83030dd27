// Quor Alpha's stage timing through plugMain. With FX_PASS_TIMES set when the program starts (the
// ctest entry KeyerPassTiming runs these cases in a process of their own), every 30th frame of
// all instances together prints one "keyer passes ms:" line with the five stages, none negative,
// and a host that times the whole call with its own elapsed-time query keeps it running and gets
// no GL error.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/keyer/alpha_fixture.h"

namespace {

using qvtest::AlphaTest;
using qvtest::SyntheticScene;

std::vector<std::vector<double>> KeyerLines(const std::string& text) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("keyer passes ms:", 0) != 0)
            continue;
        std::vector<double> v(5, -1.0);
        const int read = std::sscanf(line.c_str(), "keyer passes ms: network %lf merge %lf box %lf edges %lf output %lf",
                                     &v[0], &v[1], &v[2], &v[3], &v[4]);
        EXPECT_EQ(read, 5) << line;
        lines.push_back(v);
    }
    return lines;
}

class KeyerPassTiming : public AlphaTest {
protected:
    void SetUp() override {
        AlphaTest::SetUp();
        if (!std::getenv("FX_PASS_TIMES"))
            GTEST_SKIP() << "needs FX_PASS_TIMES when the program starts (ctest entry KeyerPassTiming)";
    }
};

TEST_F(KeyerPassTiming, OneLineEveryThirtyFramesWithEveryStage) {
    SyntheticScene scene;
    scene.people.push_back({0.5f, 0.5f, 0.1f, 0.3f, 1.0f, true});
    auto instance = InstantiateWith(&scene, 64, 36);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(64, 36));
    auto target = qvhost::HostFramebuffer::Create(64, 36);
    // Lines of earlier cases of this process end at a multiple of 30: start from one.
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    const auto lines = KeyerLines(::testing::internal::GetCapturedStderr());
    ASSERT_GE(lines.size(), 1u);
    ASSERT_LE(lines.size(), 2u);
    for (const auto& line : lines)
        for (double ms : line)
            EXPECT_GE(ms, 0.0);
}

TEST_F(KeyerPassTiming, HostTimerIsLeftAlone) {
    SyntheticScene scene;
    auto instance = InstantiateWith(&scene, 64, 36);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(64, 36));
    auto target = qvhost::HostFramebuffer::Create(64, 36);
    GLuint hostQuery = 0;
    glGenQueries(1, &hostQuery);
    glBeginQuery(GL_TIME_ELAPSED, hostQuery);
    for (int frame = 0; frame < 31; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    GLint running = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
    EXPECT_EQ(static_cast<GLuint>(running), hostQuery);
    glEndQuery(GL_TIME_ELAPSED);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteQueries(1, &hostQuery);
}

}  // namespace
