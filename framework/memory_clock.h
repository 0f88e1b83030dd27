// The clock of the effect memory (echo captures and ages, the state step). It follows the host
// time, except that a frame in which the host clock stands still (a host that sends no time, or
// renders with its transport stopped) counts as 1/60 s, as the analysis clock counts it. A host
// clock that goes back takes this clock back too, so the memory resets as it would on host time.
#pragma once

#include <cmath>

class MemoryClock {
public:
    static constexpr double kStillFrameSeconds = 1.0 / 60.0;

    // Once per frame with the host time; returns the memory time of the frame.
    double Advance(double hostTime) {
        if (!started_) {
            now_ = hostTime;
            started_ = true;
        } else {
            const double step = hostTime - lastHostTime_;
            now_ += step == 0.0 ? kStillFrameSeconds : step;
            if (!std::isfinite(now_))  // host times near the ends of double: follow the host again
                now_ = hostTime;
        }
        lastHostTime_ = hostTime;
        return now_;
    }
    double Now() const { return now_; }

private:
    double now_ = 0.0;
    double lastHostTime_ = 0.0;
    bool started_ = false;
};
