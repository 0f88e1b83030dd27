// The clock of the effect memory (echo captures and ages, the state step). It follows the host
// time, except that a frame in which the host clock stands still (a host that sends no time, or
// renders with its transport stopped) counts the real time since the previous frame, on the
// monotonic clock: the memory then runs at the same speed at any frame rate. A host clock that
// goes back takes this clock back too, so the memory resets as it would on host time.
#pragma once

#include <cmath>

class MemoryClock {
public:
    // Once per frame with the host time and the monotonic clock, in seconds; returns the memory
    // time of the frame.
    double Advance(double hostTime, double realSeconds) {
        if (!started_) {
            now_ = hostTime;
            started_ = true;
        } else {
            const double step = hostTime - lastHostTime_;
            const double real = realSeconds - lastRealSeconds_;
            now_ += step != 0.0 ? step : (real > 0.0 ? real : 0.0);
            if (!std::isfinite(now_))  // host times near the ends of double: follow the host again
                now_ = hostTime;
        }
        lastHostTime_ = hostTime;
        lastRealSeconds_ = realSeconds;
        return now_;
    }
    double Now() const { return now_; }

private:
    double now_ = 0.0;
    double lastHostTime_ = 0.0;
    double lastRealSeconds_ = 0.0;
    bool started_ = false;
};
