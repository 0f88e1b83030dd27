// The time f0r_update hands over, made into seconds: whether the clip jumped, whether the call
// draws the previous frame again, and a count of its own where the host's time cannot be used.
//
// The unit comes from the calling program (host_time_policy.h): ffmpeg passes milliseconds,
// MLT and GStreamer pass seconds as frei0r.h says. Only for a program that cannot be told is it
// read from the steps between calls (time_unit.h), where a seek never counts.
//
// A restart is asked for when the time goes back, or forward by more than kJumpSeconds and
// more than twice the smallest step seen (an editor seeking, frames handed out of order): the
// effect's histories must then start afresh. Slow clips (a frame every two seconds) run on.
//
// The same time again is a redraw of the previous frame (an editor paused on it, or melt
// holding its last frame), as the program's policy tells: the histories must not advance.
// Where no program redraws (ffmpeg, GStreamer), or an unknown one sends the same time with
// another picture twice in a row, the clock stands still by mistake. Such a time, and one that cannot be real (not finite, or
// beyond kLimitSeconds either way: Debian's ffmpeg sends about -9.22e18 at many frame widths),
// is replaced by a count of frames of its own at the last frame rate seen (kDefaultFps until
// one is), carried on from the last time handed out.
#pragma once

#include "frei0r/host_program.h"
#include "frei0r/host_time_policy.h"
#include "frei0r/time_unit.h"

namespace qvfrei0r {

class HostTime {
public:
    static constexpr double kJumpSeconds = 1.0;
    static constexpr double kLimitSeconds = 1e12;
    static constexpr double kDefaultFps = 25.0;

    struct Reading {
        double seconds;
        bool restart;      // the histories must start afresh before this frame
        bool redraw;       // the previous frame again, at its time: the histories must not advance
        bool substituted;  // the host's time was unusable: seconds is the filter's own count
    };

    explicit HostTime(HostProgram program = HostProgram::Unknown);

    // The next call's time as the host gave it; `sameInput`: its picture equals the previous
    // call's.
    Reading Next(double hostTime, bool sameInput);

    bool Milliseconds() const { return unit_.Milliseconds(); }
    // Whether a call can be a redraw at all (not in ffmpeg or GStreamer): only then are the
    // pictures worth comparing and keeping.
    bool MayRedraw() const { return policy_.MayRedraw(); }
    double FramesPerSecond() const { return fps_; }

private:
    double Scale() const { return unit_.Scale(); }
    // Whether a forward step of `stepSeconds` is a jump (a seek), not a frame.
    bool IsJump(double stepSeconds) const;
    Reading Counted(double hostTime);
    void LearnStep(double stepSeconds);

    HostTimePolicy policy_;
    TimeUnit unit_;
    bool started_ = false;
    double previous_ = 0.0;         // the previous call's time as given
    double previousSeconds_ = 0.0;  // and as handed out
    bool previousReal_ = false;     // the previous call's time was the host's, not the count
    double smallestStep_ = 0.0;     // seconds; 0 until a step is seen
    double fps_ = kDefaultFps;      // the count's rate
    int changedRepeats_ = 0;        // same time, other picture, calls in a row
    // The count: seconds = countFrom_ + counted_ / fps_.
    double countFrom_ = 0.0;
    long counted_ = 0;
    bool counting_ = false;
};

}  // namespace qvfrei0r
