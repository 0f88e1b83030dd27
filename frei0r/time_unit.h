// The unit of a host's time, seconds or milliseconds, read from the steps between its calls
// where the program does not tell it (host_time_policy.h). A step under 1 is a frame at more
// than one a second, so seconds; a step of 1 to 1000 is a frame in milliseconds (in seconds it
// would be one a second or slower). The first such step decides for the time being (until then
// the time counts as seconds, exact for the usual start at 0); two alike settle it, and a
// settled unit changes only after kStepsToChangeUnit frame steps in a row that all say
// otherwise, so one odd step (a variable-frame-rate file) never flips it. A jump (a seek, in
// the settled unit) says nothing about the unit and never counts.
#pragma once

#include "frei0r/host_time_policy.h"

namespace qvfrei0r {

class TimeUnit {
public:
    static constexpr int kStepsToChangeUnit = 3;

    explicit TimeUnit(HostTimePolicy::Unit known);

    // The step between two real times as given; `jump`: in the current unit it is a seek.
    void Read(double step, bool jump);
    bool Milliseconds() const { return unit_ == Unit::Milliseconds; }
    double Scale() const { return Milliseconds() ? 1000.0 : 1.0; }

private:
    enum class Unit { Open, Seconds, Milliseconds };

    bool fromSteps_;
    Unit unit_ = Unit::Open;
    bool settled_ = false;
    int contraryRun_ = 0;  // frame steps in a row against the settled unit
};

}  // namespace qvfrei0r
