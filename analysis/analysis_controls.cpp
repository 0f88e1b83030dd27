/*
 * Turns the effect's parameters into plain values and per-frame rates. The rate functions keep no
 * state; with a step from AnalysisTimeStep their exponent, 60 x dt, stays within 0.25 to 4.
 */
#include "analysis/analysis_controls.h"

#include <algorithm>
#include <cmath>

#include "shell/param.h"

namespace {

float ValueOr(const ffglqs::Param* param, float fallback) {
    return param ? param->GetValue() : fallback;
}

}  // namespace

AnalysisControls ReadAnalysisControls(const AnalysisParams& params, bool revealAllowed) {
    AnalysisControls controls;
    controls.maskMode = ValueOr(params.maskSource, 0.0f);
    // A Scope below 0.5 overrides the mask source; an effect without Scope keeps its own.
    if (params.scope && params.scope->GetValue() < 0.5f)
        controls.maskMode = 2.0f;
    controls.personScope = ValueOr(params.scope, 1.0f) >= 0.5f;
    controls.lumaKey = ValueOr(params.lumaKey, 0.12f);
    controls.edgeSmooth = ValueOr(params.edgeSmooth, 0.8f);
    controls.revealWanted =
        revealAllowed && ValueOr(params.motionMode, 0.0f) > 0.5f && ValueOr(params.motion, 1.0f) > 0.001f;
    controls.motionSens = ValueOr(params.motionSens, 0.5f);
    controls.motionDecay = ValueOr(params.motionDecay, 0.9f);
    // Same parameters as the motion pass; the fallbacks differ, so the values part only when the
    // effect lacks them.
    controls.revealSens = ValueOr(params.motionSens, 0.6f);
    controls.revealDecay = ValueOr(params.motionDecay, 0.92f);
    controls.inertia = ValueOr(params.inertia, 1.0f);
    return controls;
}

float EdgeSmoothFloor(float edgeSmooth, float analysisDt) {
    // Negated so that NaN also returns 1, which means no smoothing.
    if (!(edgeSmooth > 0.001f))
        return 1.0f;
    const float base = 0.9f * edgeSmooth;
    const float exponent = 60.0f * analysisDt;
    // Edge_Smooth 0.8 gives base 0.72: 0.28 at 1/60 s, about 0.48 at 1/30 s.
    return static_cast<float>(1.0 - std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

float DecayPerFrame(float motionDecay, float analysisDt) {
    // std::clamp would let NaN through, so it becomes 0 first.
    const float d = std::clamp(std::isnan(motionDecay) ? 0.0f : motionDecay, 0.0f, 0.999f);
    const float exponent = 60.0f * analysisDt;
    return static_cast<float>(std::pow(static_cast<double>(d), static_cast<double>(exponent)));
}

float RevealThreshold(float motionSens) {
    return 0.14f - 0.11f * motionSens;
}

float AnalysisTimeStep(double now, double lastTime) {
    if (lastTime < 0.0 || !(now > lastTime))
        return 1.0f / 60.0f;
    const double gap = now - lastTime;
    if (gap < 1.0 / 240.0)
        return 1.0f / 240.0f;
    if (gap > 1.0 / 15.0)
        return 1.0f / 15.0f;
    return static_cast<float>(gap);
}
