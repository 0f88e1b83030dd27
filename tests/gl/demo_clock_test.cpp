// The frame clock seen through the grain: under FX_DEMO_CLOCK the picture is a function of
// the host time; otherwise the wall clock moves it. FX_DEMO_CLOCK is read once per process,
// so ctest runs the demo-clock case in a process of its own with the variable set.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/gl/gl_fixture.h"

namespace {

class ClockThroughGrain : public qvtest::PluginTest {
protected:
    std::vector<uint8_t> FrameAt(qvhost::PluginInstance& instance, double hostTime) {
        EXPECT_TRUE(instance.SetTime(hostTime));
        EXPECT_TRUE(instance.ProcessFrame(input_, target_));
        return target_.ReadRGBA8();
    }

    void SetUp() override {
        qvtest::PluginTest::SetUp();
        input_ = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
        target_ = qvhost::HostFramebuffer::Create(32, 18);
    }

    qvhost::InputTexture input_;
    qvhost::HostFramebuffer target_;
};

TEST_F(ClockThroughGrain, DemoClockFollowsHostTime) {
    if (!std::getenv("FX_DEMO_CLOCK"))
        GTEST_SKIP() << "needs FX_DEMO_CLOCK in the environment (ctest entry DemoClockEndToEnd)";
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Grain", 1.0f));
    const auto first = FrameAt(*instance, 5.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(FrameAt(*instance, 5.0), first);
    EXPECT_EQ(FrameAt(*instance, 4096.0 + 5.0), first);  // wraps at 4096 s
    EXPECT_NE(FrameAt(*instance, 5.3), first);
}

TEST_F(ClockThroughGrain, WallClockMovesWithoutHostTime) {
    if (std::getenv("FX_DEMO_CLOCK"))
        GTEST_SKIP() << "runs without FX_DEMO_CLOCK";
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Grain", 1.0f));
    const auto first = FrameAt(*instance, 5.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(FrameAt(*instance, 5.0), first);
}

}  // namespace
