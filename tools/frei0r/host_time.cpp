#include "tools/frei0r/host_time.h"

#include <cmath>

namespace qvfrei0r {

HostTime::Reading HostTime::Next(double hostTime) {
    if (!std::isfinite(hostTime)) hostTime = started_ ? previous_ : 0.0;
    if (!started_) {
        started_ = true;
        previous_ = hostTime;
        previousSeconds_ = hostTime / Scale();
        return {previousSeconds_, false};
    }
    const double step = hostTime - previous_;
    if (step > 0.0 && step < 1.0)
        unit_ = Unit::Seconds;
    else if (unit_ == Unit::Open && step >= 1.0 && step <= 1000.0)
        unit_ = Unit::Milliseconds;
    // Against the time last handed out, so that a unit put right counts as the jump it was.
    const double seconds = hostTime / Scale();
    const double stepSeconds = seconds - previousSeconds_;
    previous_ = hostTime;
    previousSeconds_ = seconds;
    return {seconds, stepSeconds < 0.0 || stepSeconds > kJumpSeconds};
}

}  // namespace qvfrei0r
