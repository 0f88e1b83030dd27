// The controls the scene analysis reads each frame, with the values used when an effect lacks one,
// and the per-frame rates derived from them and the analysis time step.
#pragma once

namespace ffglqs {
class Param;
}

// The effect's parameters by name, looked up once after set-up; null when the effect has none.
struct AnalysisParams {
    const ffglqs::Param* scope = nullptr;
    const ffglqs::Param* maskSource = nullptr;
    const ffglqs::Param* lumaKey = nullptr;
    const ffglqs::Param* edgeSmooth = nullptr;
    const ffglqs::Param* motionMode = nullptr;
    const ffglqs::Param* motion = nullptr;
    const ffglqs::Param* motionSens = nullptr;
    const ffglqs::Param* motionDecay = nullptr;
    const ffglqs::Param* inertia = nullptr;
};

struct AnalysisControls {
    float maskMode = 0.0f;  // 0 alpha, 1 luma key, 2 full frame (Scope below 0.5)
    float lumaKey = 0.12f;
    float edgeSmooth = 0.8f;
    bool personScope = true;    // the stabiliser smooths only the keyed performer
    bool revealWanted = false;  // Motion_Mode "Motion" with Motion above 0.001, where allowed
    float motionSens = 0.5f;    // motion pass
    float motionDecay = 0.9f;   // motion pass
    float revealSens = 0.6f;    // reveal pass
    float revealDecay = 0.92f;  // reveal pass
    float inertia = 1.0f;
};

// revealAllowed: the effect declares no Motion_Sens of its own, so the framework's reveal is on offer.
AnalysisControls ReadAnalysisControls(const AnalysisParams& params, bool revealAllowed);

// 1 - (0.9 x Edge_Smooth)^(60 x dt), or exactly 1 when Edge_Smooth is at most 0.001: the least
// fraction of a small change the smoothers follow per frame. Shared by the field smoother and the
// input stabiliser.
float EdgeSmoothFloor(float edgeSmooth, float analysisDt);

// Motion_Decay clamped to 0..0.999 and raised to 60 x dt, so a trail fades by the same factor per
// 1/60 s at any frame rate.
float DecayPerFrame(float motionDecay, float analysisDt);

// Reveal threshold from Motion_Sens: 0.14 at 0, 0.03 at 1.
float RevealThreshold(float motionSens);

// The analysis time step for a frame at host time `now` after one at `lastTime` (negative: none):
// 1/60 when time stands still, goes back or has no previous frame, else the gap within 1/240..1/15.
float AnalysisTimeStep(double now, double lastTime);
