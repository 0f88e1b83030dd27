// The frame clock (demo clock on host time, or the wall clock) and the bar clock.
#include <gtest/gtest.h>

#include "framework/bar_clock.h"
#include "shell/frame_clock.h"

namespace {

TEST(FrameClock, DemoClockFollowsHostTimeModulo4096) {
    FrameClock clock;
    clock.Advance(true, 4095.9, 0);
    EXPECT_EQ(clock.frame, 1);
    EXPECT_FLOAT_EQ(clock.time, 4095.9f);
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.25f);  // the first step from 0 is a jump

    clock.Advance(true, 4096.1, 0);  // wraps to 0.1: a backward step counts as no time
    EXPECT_NEAR(clock.time, 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.0f);

    clock.Advance(true, 4096.15, 0);
    EXPECT_NEAR(clock.deltaTime, 0.05f, 1e-3f);

    clock.Advance(true, 4106.15, 0);  // a 10 s jump is clamped
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.25f);
    EXPECT_EQ(clock.frame, 4);
}

TEST(FrameClock, DemoClockWithoutHostTimeStaysAtZero) {
    FrameClock clock;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(true, 0.0, 123456789);
        EXPECT_FLOAT_EQ(clock.time, 0.0f);
        EXPECT_FLOAT_EQ(clock.deltaTime, 0.0f);
    }
    EXPECT_EQ(clock.frame, 3);
}

TEST(FrameClock, WallClockCountsFromConstruction) {
    FrameClock clock;
    clock.startStamp = 5'000'000'000;
    clock.Advance(false, 999.0, 5'500'000'000);  // host time is ignored
    EXPECT_FLOAT_EQ(clock.time, 0.5f);
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.5f);  // first frame: time since construction
    clock.Advance(false, 999.0, 5'250'000'000);  // a wall clock set back gives a negative step
    EXPECT_FLOAT_EQ(clock.time, 0.25f);
    EXPECT_FLOAT_EQ(clock.deltaTime, -0.25f);
}

struct BarStep {
    float phase;
    float expectedBeatClock;
};

TEST(BarClock, WrapsCountOnlyForDropsAboveHalfABar) {
    const BarStep steps[] = {
        {0.95f, 0.95f}, {0.02f, 1.02f},  // wrap
        {0.8f, 1.8f},   {0.4f, 1.4f},    // step back by 0.4: no wrap
        {0.8f, 1.8f},   {0.29f, 2.29f},  // drop of 0.51: wrap
        {0.29f, 2.29f},
    };
    BarClock clock;
    for (const BarStep& step : steps)
        EXPECT_FLOAT_EQ(clock.Advance(step.phase), step.expectedBeatClock) << "phase " << step.phase;
}

}  // namespace
