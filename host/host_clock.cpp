#include "host/host_clock.h"

#include <cmath>

namespace qvhost {

HostClock HostClockAtSeconds(double seconds, float bpm) {
    const double bars = seconds * bpm / 240.0;  // four beats to the bar
    float phase = static_cast<float>(bars - std::floor(bars));
    if (phase >= 1.0f) phase = 0.0f;  // a float just below a whole bar rounds up to 1
    return {seconds, phase};
}

}  // namespace qvhost
