/*
 * Maps the calling program to a fixed time unit and redraw rule, by which HostTime then judges a
 * repeated time.
 */
#include "frei0r/host_time_policy.h"

namespace qvfrei0r {

HostTimePolicy HostTimePolicy::For(HostProgram program) {
    switch (program) {
        case HostProgram::Ffmpeg: return {Unit::Milliseconds, Redraws::Never};
        case HostProgram::Gstreamer: return {Unit::Seconds, Redraws::Never};
        case HostProgram::Mlt: return {Unit::Seconds, Redraws::Always};
        case HostProgram::Unknown: break;
    }
    return {Unit::FromSteps, Redraws::WhenPlausible};
}

bool HostTimePolicy::IsRedraw(bool sameInput, int changedRepeats) const {
    switch (redraws) {
        case Redraws::Always: return true;
        case Redraws::Never: return false;
        case Redraws::WhenPlausible: break;
    }
    // A first repeat with another picture passes at count 0; HostTime then raises it to 1, so a
    // second is refused and HostTime counts frames itself.
    return sameInput || changedRepeats == 0;
}

}  // namespace qvfrei0r
