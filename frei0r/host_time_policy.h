// What the filter knows of each calling program's time (host_program.h): the unit it passes
// and whether it ever draws a frame twice. ffmpeg passes milliseconds and never redraws;
// GStreamer passes seconds and never redraws; MLT passes seconds, and an editor paused on a
// frame draws it again (also with a new picture from before: a filter ahead of this one
// changed). A program that cannot be told has its unit read from the steps (time_unit.h), and
// the same time again is a redraw only with the same picture, or once with another.
#pragma once

#include "frei0r/host_program.h"

namespace qvfrei0r {

struct HostTimePolicy {
    enum class Unit { FromSteps, Seconds, Milliseconds };
    enum class Redraws { Never, Always, WhenPlausible };

    static HostTimePolicy For(HostProgram program);

    // Whether the same time as the previous call's is a redraw of that frame: `sameInput`, its
    // picture equals the previous one; `changedRepeats`, the redraws with another picture so far.
    bool IsRedraw(bool sameInput, int changedRepeats) const;
    // Whether a call can be a redraw at all: only then are the pictures worth comparing and keeping.
    bool MayRedraw() const { return redraws != Redraws::Never; }

    Unit unit = Unit::FromSteps;
    Redraws redraws = Redraws::WhenPlausible;
};

}  // namespace qvfrei0r
