// Per-instance frame clock behind the standard uniforms time, deltaTime and frame.
#pragma once

#include <cstdint>

struct FrameClock {
    float time = 0.0f;
    float deltaTime = 0.0f;
    float previousTime = 0.0f;
    int32_t frame = 0;
    int64_t startStamp = 0;  // wall clock, nanoseconds

    // One frame: with the demo clock, time follows the host time modulo 4096 s; otherwise the
    // wall clock since startStamp.
    void Advance(bool demoClock, double hostTime, int64_t nowNanoseconds);
};

// Whether FX_DEMO_CLOCK exists; read once, on the first call in the process.
bool DemoClockEnabled();
