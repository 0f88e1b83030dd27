#include "frei0r/host_time.h"

#include <cmath>

namespace qvfrei0r {
namespace {

// With no step seen yet, a first step longer than this is a seek, not a frame.
constexpr double kSlowestFrameSeconds = 10.0;

}  // namespace

HostTime::HostTime(HostProgram program) : policy_(HostTimePolicy::For(program)), unit_(policy_.unit) {}

bool HostTime::IsJump(double stepSeconds) const {
    const double longest = smallestStep_ > 0.0 ? 2.0 * smallestStep_ : kSlowestFrameSeconds;
    return stepSeconds > kJumpSeconds && stepSeconds > longest;
}

HostTime::Reading HostTime::Next(double hostTime, bool sameInput) {
    // ffmpeg's milliseconds are its timestamp times its time base times 1000, with the rounding
    // of each product (160.00000000000003 for a time base of 1/100000): to the nanosecond, so
    // that a frame's time is the one a renderer sends.
    if (unit_.Milliseconds() && std::isfinite(hostTime) && std::fabs(hostTime) < 1e9)
        hostTime = std::round(hostTime * 1e6) / 1e6;
    const bool real = std::isfinite(hostTime) && std::fabs(hostTime / Scale()) <= kLimitSeconds;
    if (!real) return Counted(hostTime);
    if (started_ && hostTime == previous_) {
        // Still counting over a time that stands still.
        if (counting_) return Counted(hostTime);
        if (policy_.IsRedraw(sameInput, changedRepeats_)) {
            if (!sameInput) ++changedRepeats_;
            return {previousSeconds_, false, true, false};
        }
        return Counted(hostTime);
    }
    changedRepeats_ = 0;
    if (!started_) {
        started_ = true;
        previous_ = hostTime;
        previousSeconds_ = hostTime / Scale();
        previousReal_ = true;
        return {previousSeconds_, false, false, false};
    }
    const bool afterReal = previousReal_ && !counting_;
    counting_ = false;
    if (afterReal) {
        const double given = hostTime - previous_;
        unit_.Read(given, given < 0.0 || IsJump(given / Scale()));
    }
    // Against the time last handed out, so that a unit put right counts as the jump it was.
    const double seconds = hostTime / Scale();
    const double step = seconds - previousSeconds_;
    const bool restart = step < 0.0 || IsJump(step);
    if (afterReal && !restart) LearnStep(step);
    previous_ = hostTime;
    previousSeconds_ = seconds;
    previousReal_ = true;
    return {seconds, restart, false, false};
}

void HostTime::LearnStep(double stepSeconds) {
    if (!(stepSeconds > 0.0)) return;
    if (smallestStep_ == 0.0 || stepSeconds < smallestStep_) smallestStep_ = stepSeconds;
    const double fps = 1.0 / stepSeconds;
    // A whole frame rate exactly, so that the count's times are the ones a renderer sends.
    fps_ = std::fabs(fps - std::round(fps)) < 1e-6 * fps ? std::round(fps) : fps;
}

HostTime::Reading HostTime::Counted(double hostTime) {
    if (!counting_) {
        counting_ = true;
        countFrom_ = started_ ? previousSeconds_ : 0.0;
        counted_ = started_ ? 0 : -1;
    }
    ++counted_;
    const double seconds = countFrom_ + static_cast<double>(counted_) / fps_;
    started_ = true;
    previous_ = hostTime;
    previousSeconds_ = seconds;
    previousReal_ = false;
    return {seconds, false, false, true};
}

}  // namespace qvfrei0r
