// Per-instance frame clock behind the standard uniforms time, deltaTime and frame.
//
// The clock itself runs in double seconds, so deltaTime and the phases below stay exact for
// months. The `time` uniform is that clock wrapped at 4096 s, the period the demo clock has
// always had: float keeps better than a millisecond there, the Studio 3D rim drifts on a loop of
// that period, and the grain takes its phase from `grainPhase`, worked out here in double.
#pragma once

#include <cstdint>

struct FrameClock {
    static constexpr double kTimeWrapSeconds = 4096.0;
    static constexpr double kGrainRate = 13.7;  // grain patterns per second

    double seconds = 0.0;   // the clock, unwrapped (the demo clock wraps it itself)
    float time = 0.0f;      // seconds wrapped at kTimeWrapSeconds
    float deltaTime = 0.0f;
    float grainPhase = 0.0f;  // fract(seconds x kGrainRate)
    float previousTime = 0.0f;
    int32_t frame = 0;
    int64_t startStamp = 0;  // monotonic clock, nanoseconds
    int64_t frameStamp = 0;  // monotonic clock at this frame (with the demo clock too), nanoseconds

    // One frame: with the demo clock, time follows the host time modulo 4096 s; otherwise the
    // monotonic clock since startStamp.
    void Advance(bool demoClock, double hostTime, int64_t nowNanoseconds);
};

// Whether the frame clock follows the host time: FX_DEMO_CLOCK exists (read once, on the first
// call in the process), or the library hosting the effect asked for it below.
bool DemoClockEnabled();
// The same as FX_DEMO_CLOCK for this process, without touching its environment (a filter
// loaded into an editor must neither race the editor's getenv nor pass the switch on to the
// editor's children). Call it before the effect draws its first frame.
void FollowHostTimeInProcess();
