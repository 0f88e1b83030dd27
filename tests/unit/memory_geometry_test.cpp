// Sizes and time steps of the effect memory: echo and state targets (rounding, minimum side,
// the 1920 x 1080 texel cap), the pre-pass sizing rule with its budget and fixed size, and the
// clamped state time step, and the memory clock (a still host clock counts 1/60 s a frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/memory_clock.h"
#include "framework/memory_geometry.h"
#include "tests/case_names.h"

namespace {

using memory_geometry::Size;

struct MemoryCase {
    const char* what;
    int viewportWidth, viewportHeight;
    float scale;
    Size expected;
};

class MemoryTarget : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryTarget, Size) {
    const MemoryCase& c = GetParam();
    const Size size = memory_geometry::MemoryTargetSize(c.viewportWidth, c.viewportHeight, c.scale);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryTarget,
    ::testing::Values(MemoryCase{"1080p half", 1920, 1080, 0.5f, {960, 540}},
                      MemoryCase{"8K half is capped", 7680, 4320, 0.5f, {1920, 1080}},
                      MemoryCase{"exactly the cap", 1920, 1080, 1.0f, {1920, 1080}},
                      MemoryCase{"cap keeps the aspect, truncated", 4000, 2000, 1.0f, {2036, 1018}},
                      MemoryCase{"halves round away", 65, 37, 0.5f, {33, 19}},
                      MemoryCase{"minimum side", 10, 4, 0.5f, {8, 8}},
                      MemoryCase{"thin and huge: minimum side after the cap", 1000000, 10, 1.0f, {455367, 8}},
                      MemoryCase{"no viewport", 0, 0, 1.0f, {8, 8}},
                      MemoryCase{"NaN scale", 640, 360, std::numeric_limits<float>::quiet_NaN(), {8, 8}},
                      MemoryCase{"negative scale", 640, 360, -1.0f, {8, 8}}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

struct PreCase {
    const char* what;
    int renderWidth, renderHeight;
    float scale;
    double budget;
    Size fixed;
    Size expected;
};

class PreTarget : public ::testing::TestWithParam<PreCase> {};

TEST_P(PreTarget, Size) {
    const PreCase& c = GetParam();
    const Size size = memory_geometry::PreTargetSize(c.renderWidth, c.renderHeight, c.scale, c.budget, c.fixed);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreTarget,
    ::testing::Values(
        PreCase{"1080p render keeps 720 lines", 1920, 1080, 0.5f, 1036800.0, {}, {1280, 720}},
        PreCase{"720p render is drawn at full size", 1280, 720, 0.5f, 1036800.0, {}, {1280, 720}},
        PreCase{"small render at full size", 64, 36, 0.5f, 1036800.0, {}, {64, 36}},
        PreCase{"4K render at half size over budget", 3840, 2160, 0.5f, 1036800.0, {}, {1357, 763}},
        PreCase{"4K render within a larger budget", 3840, 2160, 0.5f, 4000000.0, {}, {1920, 1080}},
        PreCase{"scale above one is kept", 640, 360, 2.0f, 1036800.0, {}, {1280, 720}},
        PreCase{"budget never below 4096", 640, 360, 0.5f, 10.0, {}, {85, 48}},
        PreCase{"NaN budget counts as 4096", 640, 360, 0.5f, std::numeric_limits<double>::quiet_NaN(), {}, {85, 48}},
        PreCase{"fixed size wins", 1920, 1080, 0.5f, 1036800.0, {256, 4}, {256, 4}},
        PreCase{"tiny render at full size", 16, 16, 0.1f, 1036800.0, {}, {16, 16}},
        PreCase{"minimum side after the budget", 1000, 10, 0.5f, 4096.0, {}, {640, 8}}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

struct StepCase {
    double elapsed;
    float expected;
};

TEST(StateStep, ClampedBetweenQuarterMillisecondsAndFifteenths) {
    const StepCase cases[] = {
        {0.0, 0.004166667f},     {0.001, 0.004166667f}, {1.0 / 240.0, 0.004166667f},
        {0.01, 0.01f},           {1.0 / 60.0, 0.016666668f}, {1.0 / 15.0, 0.06666667f},
        {0.5, 0.06666667f},      {std::nan(""), 0.004166667f},
    };
    for (const StepCase& c : cases)
        EXPECT_FLOAT_EQ(memory_geometry::StateStep(c.elapsed), c.expected) << "elapsed " << c.elapsed;
    EXPECT_FLOAT_EQ(memory_geometry::kResetStateStep, 0.016666668f);
}

TEST(MemoryClock, FollowsTheHostAndCountsAStillHostInRealTime) {
    struct Tick {
        double host;
        double real;  // the monotonic clock
        double expected;
    };
    const double big = std::numeric_limits<double>::max();
    const Tick ticks[] = {
        {10.0, 100.0, 10.0},                // starts at the host time
        {10.5, 100.02, 10.5},               // follows it, whatever the real interval
        {10.5, 100.03, 10.51},              // the host stands still: the real interval
        {10.5, 100.05, 10.53},
        {10.5, 100.05, 10.53},              // no real time either: no time
        {11.0, 100.06, 11.03},              // moves on by the host's steps
        {9.0, 100.07, 9.03},                // the host goes back: so does the clock (the memory resets)
        {big, 100.08, big},                 // a sum beyond double: the host time again
        {-big, 100.09, -big},
        {-big, 100.1, -big + 0.01},
    };
    MemoryClock clock;
    for (const Tick& t : ticks)
        EXPECT_NEAR(clock.Advance(t.host, t.real), t.expected, 1e-9 * std::max(1.0, std::fabs(t.expected)))
            << "host " << t.host << ", real " << t.real;
}

// A host whose clock stands still: 10 s of frames at 60, 144 and 240 fps age the memory by 10 s.
TEST(MemoryClock, StillHostRunsAtTheSameSpeedAtAnyFrameRate) {
    for (const double fps : {60.0, 144.0, 240.0}) {
        MemoryClock clock;
        const int frames = static_cast<int>(10.0 * fps);
        double now = 0.0;
        for (int n = 0; n <= frames; ++n)
            now = clock.Advance(5.0, 1000.0 + n / fps);
        EXPECT_NEAR(now, 15.0, 1e-9) << fps << " fps";
    }
}

}  // namespace
