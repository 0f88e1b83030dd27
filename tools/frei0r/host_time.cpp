#include "tools/frei0r/host_time.h"

#include <cmath>

namespace qvfrei0r {

HostTime::Reading HostTime::Next(double hostTime) {
    if (!std::isfinite(hostTime)) hostTime = started_ ? previous_ : 0.0;
    if (!started_) {
        started_ = true;
        previous_ = hostTime;
        return {hostTime / Scale(), false};
    }
    const double step = hostTime - previous_;
    if (step > 0.0 && step < 1.0)
        unit_ = Unit::Seconds;
    else if (unit_ == Unit::Open && step >= 1.0 && step <= 1000.0)
        unit_ = Unit::Milliseconds;
    const double seconds = hostTime / Scale();
    const double stepSeconds = step / Scale();
    previous_ = hostTime;
    return {seconds, stepSeconds < 0.0 || stepSeconds > kJumpSeconds};
}

}  // namespace qvfrei0r
