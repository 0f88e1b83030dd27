#include "shell/frame_clock.h"

#include <cmath>

#include "platform/os.h"

namespace {
constexpr double kDemoClockWrapSeconds = 4096.0;
constexpr float kMaxDemoDeltaSeconds = 0.25f;
}  // namespace

void FrameClock::Advance(bool demoClock, double hostTime, int64_t nowNanoseconds) {
    frame = static_cast<int32_t>(static_cast<uint32_t>(frame) + 1u);  // wraps after 2^31 frames
    float t;
    if (demoClock) {
        t = static_cast<float>(std::fmod(hostTime, kDemoClockWrapSeconds));
        const float d = t - previousTime;
        // Jumps are clamped and backward steps (the wrap, a seek) count as no time.
        deltaTime = d > kMaxDemoDeltaSeconds ? kMaxDemoDeltaSeconds : (d > 0.0f ? d : 0.0f);
    } else {
        const int64_t elapsed = nowNanoseconds - startStamp;
        t = static_cast<float>(elapsed) / 1000000.0f / 1000.0f;
        deltaTime = t - previousTime;
    }
    time = t;
    previousTime = t;
}

bool DemoClockEnabled() {
    static const bool enabled = platform::EnvironmentHas("FX_DEMO_CLOCK");
    return enabled;
}
