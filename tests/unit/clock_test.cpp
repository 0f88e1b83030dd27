// The frame clock (demo clock on host time, or the monotonic clock) and the bar clock; the
// clock's uses (deltaTime, the grain phase, the rim's drift) as smooth at day 30 as at minute 1.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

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

TEST(FrameClock, ClockCountsFromConstruction) {
    FrameClock clock;
    clock.startStamp = 5'000'000'000;
    clock.Advance(false, 999.0, 5'500'000'000);  // host time is ignored
    EXPECT_FLOAT_EQ(clock.time, 0.5f);
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.5f);  // first frame: time since construction
    clock.Advance(false, 999.0, 5'250'000'000);  // a clock that went back gives a negative step
    EXPECT_FLOAT_EQ(clock.time, 0.25f);
    EXPECT_FLOAT_EQ(clock.deltaTime, -0.25f);
}

// The rim's noise offset as the shared library computes it from `time` (float, as the GPU does).
void RimDrift(float time, float& x, float& y) {
    const float turn = 6.28318530718f / 4096.0f;
    x = (0.1f / turn) * (1.0f - std::cos(turn * time));
    y = (0.1f / turn) * std::sin(turn * time);
}

// 600 frames at 60 fps from a clock that has run `start` seconds: every step is 1/60 s, the grain
// phase differs in every frame, the rim drifts by 0.1/60 noise cells a frame; the same at minute 1,
// one hour, seven days and thirty days, and across the 4096 s wrap of `time`.
TEST(FrameClock, KeepsItsPrecisionForDays) {
    const double starts[] = {60.0, 3600.0, 7 * 86400.0, 30 * 86400.0, 4096.0 * 600 - 5.0};
    for (const double start : starts) {
        FrameClock clock;
        clock.startStamp = 1'000'000'000;
        const auto stamp = [&](int n) { return clock.startStamp + int64_t(std::llround((start + n / 60.0) * 1e9)); };
        clock.Advance(false, 0.0, stamp(0));
        std::set<float> phases;
        float lastX, lastY;
        RimDrift(clock.time, lastX, lastY);
        int worstDelta = 0, worstDrift = 0;
        for (int n = 1; n <= 600; ++n) {
            clock.Advance(false, 0.0, stamp(n));
            worstDelta += std::abs(clock.deltaTime - 1.0f / 60.0f) > 1e-6f;
            phases.insert(clock.grainPhase);
            float x, y;
            RimDrift(clock.time, x, y);
            const float step = std::hypot(x - lastX, y - lastY);
            worstDrift += std::abs(step - 0.1f / 60.0f) > 0.1f * (0.1f / 60.0f);
            lastX = x;
            lastY = y;
            EXPECT_GE(clock.time, 0.0f);
            EXPECT_LT(clock.time, 4096.0f);
        }
        EXPECT_EQ(worstDelta, 0) << "frames whose deltaTime is not 1/60 s, from " << start << " s";
        EXPECT_EQ(phases.size(), 600u) << "distinct grain phases, from " << start << " s";
        EXPECT_EQ(worstDrift, 0) << "frames whose rim drift is off by more than 10%, from " << start << " s";
    }
}

TEST(FrameClock, GrainPhaseIsTheClockTimesThirteenPointSeven) {
    FrameClock clock;
    clock.Advance(false, 0.0, 1'250'000'000);  // 1.25 s: 17.125 grain cycles
    EXPECT_FLOAT_EQ(clock.grainPhase, 0.125f);
    EXPECT_FLOAT_EQ(clock.time, 1.25f);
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
