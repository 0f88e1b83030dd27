// The time f0r_update hands over, made into seconds, and whether the clip jumped.
//
// frei0r says seconds, and MLT and GStreamer pass seconds; ffmpeg passes milliseconds. The
// unit is read from the step between consecutive calls: a step under one unit is a frame at
// more than one frame a second, so the unit is seconds (a host counting milliseconds would be
// running at over a thousand frames a second); a step of 1 to 1000 while the unit is still
// open is a frame in milliseconds (in seconds it would be a frame rate of one a second or less,
// or a seek before the first ordinary frame, which the next sub-unit step puts right). Until
// the unit is known the time counts as seconds, which is exact for the usual start at 0.
//
// A restart is asked for when the time goes back or forward by more than kJumpSeconds (an
// editor seeking, or frames handed out of order): the effect's histories (trails, inertia,
// debris) must then start afresh rather than carry over from another place in the clip.
#pragma once

namespace qvfrei0r {

class HostTime {
public:
    static constexpr double kJumpSeconds = 1.0;

    struct Reading {
        double seconds;
        bool restart;  // the histories must start afresh before this frame
    };

    // The next call's time as the host gave it. NaN or infinity counts as no time passed.
    Reading Next(double hostTime);

    bool Milliseconds() const { return unit_ == Unit::Milliseconds; }

private:
    enum class Unit { Open, Seconds, Milliseconds };
    double Scale() const { return unit_ == Unit::Milliseconds ? 1000.0 : 1.0; }

    Unit unit_ = Unit::Open;
    bool started_ = false;
    double previous_ = 0.0;         // the previous call's time as given
    double previousSeconds_ = 0.0;  // and as handed out
};

}  // namespace qvfrei0r
