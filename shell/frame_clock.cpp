#include "shell/frame_clock.h"

#include <atomic>
#include <cmath>

#include "platform/os.h"

namespace {
constexpr float kMaxDemoDeltaSeconds = 0.25f;
std::atomic<bool> gFollowHostTime{false};
}  // namespace

void FrameClock::Advance(bool demoClock, double hostTime, int64_t nowNanoseconds) {
    frame = static_cast<int32_t>(static_cast<uint32_t>(frame) + 1u);  // wraps after 2^31 frames
    const double previousSeconds = seconds;
    frameStamp = nowNanoseconds;
    if (demoClock) {
        seconds = std::fmod(hostTime, kTimeWrapSeconds);
        const float t = static_cast<float>(seconds);
        const float d = t - previousTime;
        // Jumps are clamped and backward steps (the wrap, a seek) count as no time.
        deltaTime = d > kMaxDemoDeltaSeconds ? kMaxDemoDeltaSeconds : (d > 0.0f ? d : 0.0f);
        time = t;
    } else {
        // Nanoseconds stay exact in a double for 104 days; the step is taken before rounding.
        seconds = static_cast<double>(nowNanoseconds - startStamp) / 1e9;
        deltaTime = static_cast<float>(seconds - previousSeconds);
        const double wrapped = std::fmod(seconds, kTimeWrapSeconds);
        time = static_cast<float>(wrapped < 0.0 ? wrapped + kTimeWrapSeconds : wrapped);
    }
    const double cycles = seconds * kGrainRate;
    grainPhase = static_cast<float>(cycles - std::floor(cycles));
    if (grainPhase >= 1.0f)
        grainPhase = 0.0f;
    previousTime = time;
}

bool DemoClockEnabled() {
    static const bool enabled = platform::EnvironmentHas("FX_DEMO_CLOCK");
    return enabled || gFollowHostTime.load(std::memory_order_relaxed);
}

void FollowHostTimeInProcess() { gFollowHostTime.store(true, std::memory_order_relaxed); }
