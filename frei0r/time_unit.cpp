/*
 * Works out whether host time runs in seconds or milliseconds, from the constructor's argument or
 * from successive steps passed to Read.
 */
#include "frei0r/time_unit.h"

namespace qvfrei0r {

TimeUnit::TimeUnit(HostTimePolicy::Unit known) : fromSteps_(known == HostTimePolicy::Unit::FromSteps) {
    if (known == HostTimePolicy::Unit::Milliseconds) unit_ = Unit::Milliseconds;
    if (known == HostTimePolicy::Unit::Seconds) unit_ = Unit::Seconds;
    settled_ = unit_ != Unit::Open;
}

void TimeUnit::Read(double step, bool jump) {
    if (!fromSteps_) return;
    const Unit says = step > 0.0 && step < 1.0 ? Unit::Seconds
                      : step >= 1.0 && step <= 1000.0 ? Unit::Milliseconds
                                                      : Unit::Open;
    // Zero, negative, NaN and over-1000 steps stop here, leaving a contrary run uncleared.
    if (says == Unit::Open) return;
    if (unit_ == Unit::Open || !settled_) {
        // Must precede the overwrite of unit_: steps 0.04 then 40 give unsettled milliseconds, and
        // another 40 settles it.
        settled_ = unit_ == says;
        unit_ = says;
        return;
    }
    if (jump) return;
    if (says == unit_) {
        contraryRun_ = 0;
    } else if (++contraryRun_ >= kStepsToChangeUnit) {
        unit_ = says;
        contraryRun_ = 0;
    }
}

}  // namespace qvfrei0r
