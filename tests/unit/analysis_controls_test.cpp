// The controls the analysis reads (with the values used when an effect lacks them) and the rates
// derived from them: smoothing floor, trail decay, reveal threshold and the analysis time step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/analysis_controls.h"
#include "shell/param.h"

namespace {

TEST(AnalysisControls, MissingParametersTakeTheirFallbacks) {
    // An AnalysisParams with nothing filled in stands for an effect that has none of these
    // controls. Reveal stays off although the second argument allows it.
    const AnalysisControls controls = ReadAnalysisControls(AnalysisParams{}, true);
    EXPECT_EQ(controls.maskMode, 0.0f);
    EXPECT_EQ(controls.lumaKey, 0.12f);
    EXPECT_EQ(controls.edgeSmooth, 0.8f);
    EXPECT_TRUE(controls.personScope);
    EXPECT_FALSE(controls.revealWanted);
    EXPECT_EQ(controls.motionSens, 0.5f);
    EXPECT_EQ(controls.motionDecay, 0.9f);
    EXPECT_EQ(controls.revealSens, 0.6f);
    EXPECT_EQ(controls.revealDecay, 0.92f);
    EXPECT_EQ(controls.inertia, 1.0f);
}

TEST(AnalysisControls, ScopeKeyingAndRevealFromTheParameters) {
    auto scope = ffglqs::ParamOption::Create("Scope", {{"Full Frame"}, {"Person"}}, 0);
    auto source = ffglqs::ParamOption::Create("Mask_Source", {{"Alpha (QuorAlpha)"}, {"Luma Key"}}, 1);
    auto mode = ffglqs::ParamOption::Create("Motion_Mode", {{"No Motion"}, {"Motion"}}, 1);
    auto motion = ffglqs::ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f});
    AnalysisParams params;
    params.scope = scope.get();
    params.maskSource = source.get();
    params.motionMode = mode.get();
    params.motion = motion.get();

    // Scope is at element 0, Full Frame, and Mask_Source at element 1, so a mask mode of 2 can't
    // have come from the source.
    AnalysisControls controls = ReadAnalysisControls(params, true);
    EXPECT_EQ(controls.maskMode, 2.0f) << "Full Frame overrides the mask source";
    EXPECT_FALSE(controls.personScope);
    EXPECT_TRUE(controls.revealWanted);
    // The parameters are the same as above; false as the second argument is enough to turn reveal
    // off.
    EXPECT_FALSE(ReadAnalysisControls(params, false).revealWanted) << "an effect with its own Motion_Sens";

    // Element 1 is Person, which lets the mask source through: the mask mode becomes its value, 1.
    scope->SetValue(1.0f);
    motion->SetValue(0.001f);
    controls = ReadAnalysisControls(params, true);
    EXPECT_EQ(controls.maskMode, 1.0f);
    EXPECT_TRUE(controls.personScope);
    EXPECT_FALSE(controls.revealWanted) << "Motion at 0.001 reveals nothing";
}

TEST(AnalysisRates, SmoothingFloorDecayAndRevealThreshold) {
    EXPECT_NEAR(EdgeSmoothFloor(0.8f, 1.0f / 60.0f), 0.28f, 1e-6f);
    // A longer frame compounds. At 1/60 s a share of 0.72 remains; 1/30 s is two such steps, so
    // 0.72 * 0.72 = 0.5184 remains and the floor rises to 0.4816.
    EXPECT_NEAR(EdgeSmoothFloor(0.8f, 1.0f / 30.0f), 1.0f - 0.72f * 0.72f, 1e-6f);
    // Smoothing at or next to zero gives a floor of exactly 1.
    EXPECT_EQ(EdgeSmoothFloor(0.001f, 1.0f / 60.0f), 1.0f);
    EXPECT_EQ(EdgeSmoothFloor(0.0f, 1.0f / 60.0f), 1.0f);

    // The control is the decay of one 1/60 s frame, so a frame twice as long applies it twice:
    // 0.8464.
    EXPECT_NEAR(DecayPerFrame(0.92f, 1.0f / 30.0f), 0.92f * 0.92f, 1e-6f);
    EXPECT_NEAR(DecayPerFrame(0.92f, 1.0f / 60.0f), 0.92f, 1e-6f);
    EXPECT_EQ(DecayPerFrame(0.0f, 1.0f / 60.0f), 0.0f);
    // Values out of range are limited at both ends: -3 gives 0, and 5 gives 0.999, so a trail
    // still fades.
    EXPECT_EQ(DecayPerFrame(-3.0f, 1.0f / 60.0f), 0.0f);
    EXPECT_NEAR(DecayPerFrame(5.0f, 1.0f / 60.0f), 0.999f, 1e-6f);

    EXPECT_NEAR(RevealThreshold(0.0f), 0.14f, 1e-7f);
    EXPECT_NEAR(RevealThreshold(1.0f), 0.03f, 1e-7f);
}

TEST(AnalysisRates, TimeStepFollowsTheHostClockWithinLimits) {
    struct Case {
        const char* name;
        double now, last;
        float dt;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Without a usable step forward (no earlier frame, equal or falling time, NaN) the result is
    // 1/60 s. Real gaps pass through within limits: 1 ms is raised to 1/240 s and 2 s is cut to
    // 1/15 s.
    const Case cases[] = {
        {"no previous frame", 10.0, -1.0, 1.0f / 60.0f},
        {"time standing still", 10.0, 10.0, 1.0f / 60.0f},
        {"time jumping back", 9.0, 10.0, 1.0f / 60.0f},
        {"30 frames per second", 10.0 + 1.0 / 30.0, 10.0, float(1.0 / 30.0)},
        {"very short gap", 10.001, 10.0, 1.0f / 240.0f},
        {"long gap", 12.0, 10.0, 1.0f / 15.0f},
        {"no usable time", nan, 10.0, 1.0f / 60.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AnalysisTimeStep(c.now, c.last), c.dt, 1e-6f) << c.name;
}

}  // namespace
