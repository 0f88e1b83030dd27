// When specialised copies of a program are built and drawn. Most drivers build a program on the
// thread that asks for it (Mesa runs the compiler and linker inside the call even with parallel
// shader compile), so a copy built in the frame of a control change would stall that frame.
// Instead the full program draws a new state; once the copy's key has held kBuildAfterSeconds on
// the host's clock, its copy is built in two steps (the stages, then the link), at most one step
// per instance and frame, and from kDrawAfterSeconds on the copy draws (waited for, should the
// driver still be building it). A copy built earlier draws as soon as the driver has had
// kDrawAfterSeconds - kBuildAfterSeconds of clock since its build began, from the first frame of
// its key: a state that comes back (a palette switched on the beat) uses the copy it paid for.
// Which program draws a frame follows the host's clock alone, never how fast the driver was: a
// render gives the same pictures however warm the driver's caches are.
//
// The rules here need no GL; shell/paced_copy.h applies them to a program.
#pragma once

#include <cmath>
#include <cstdint>

namespace build_pacing {

constexpr double kBuildAfterSeconds = 0.25;
constexpr double kDrawAfterSeconds = 0.5;
// The most one frame's step of the clock counts. A seek, either way, then counts as one ordinary
// frame instead of as the time it skipped (the state was not on screen for it), and a key always
// has a frame for its stages and one for its link before it draws: two steps of at most this
// much cannot cross from kBuildAfterSeconds to kDrawAfterSeconds.
constexpr double kLongestStepSeconds = (kDrawAfterSeconds - kBuildAfterSeconds) / 2.0;

}  // namespace build_pacing

// The build steps one frame may still take: one. Reset at the start of every frame.
struct BuildBudget {
    bool spent = false;
    // True, and the budget spent, when a build may start now.
    bool Take() {
        if (spent)
            return false;
        spent = true;
        return true;
    }
};

// How far a clock read once per frame has travelled, either way: every step counts its size,
// at most kLongestStepSeconds. A host playing backwards or scrubbing moves on as much as one
// playing forwards; a clock that stands adds nothing; a non-finite reading adds nothing.
class ClockDistance {
public:
    // Once per frame with the clock's reading; returns the distance so far.
    double Advance(double now) {
        if (started_)
            Step(now - last_);
        else
            ++frames_;
        started_ = true;
        last_ = now;
        return travelled_;
    }
    // The same for a clock known by its steps rather than its readings.
    void Step(double seconds) {
        ++frames_;
        const double size = std::fabs(seconds);
        if (size > 0.0)  // false for NaN
            travelled_ += size < build_pacing::kLongestStepSeconds ? size : build_pacing::kLongestStepSeconds;
    }
    double Travelled() const { return travelled_; }
    // The frames counted so far (calls of Advance or Step).
    uint64_t Frames() const { return frames_; }
    void Forget() { *this = ClockDistance{}; }

private:
    double travelled_ = 0.0;
    double last_ = 0.0;
    uint64_t frames_ = 0;
    bool started_ = false;
};

// How long one key (a number: a hash of what picks the copy) has held, as distance travelled on
// a ClockDistance. A new key starts again at 0; a clock that goes back holds on.
class StateHold {
public:
    double Held(uint64_t key, double travelled) {
        if (!known_ || key != key_) {
            known_ = true;
            key_ = key;
            since_ = travelled;
        }
        return travelled - since_;
    }
    void Forget() { known_ = false; }

private:
    bool known_ = false;
    uint64_t key_ = 0;
    double since_ = 0.0;
};

// The steps of one copy, by the rules above: which build step a frame takes and whether the
// copy draws. `held` is how long its key has held, `travelled` the clock's distance.
class CopyPace {
public:
    enum class Step { None, Stages, Link };

    // Whether a build would start this frame (a caller with a cap makes room first).
    static bool MayStart(double held, const BuildBudget& budget) {
        return held >= build_pacing::kBuildAfterSeconds && !budget.spent;
    }
    // The frame's build step, the budget taken for it: the stages once the key has held, the link
    // at a later call (at once when the key comes back after its stages were built).
    Step TakeStep(double held, double travelled, BuildBudget& budget) {
        linkedBefore_ = linked_;
        if (!staged_) {
            if (held < build_pacing::kBuildAfterSeconds || !budget.Take())
                return Step::None;
            staged_ = true;
            stagedAt_ = travelled;
            return Step::Stages;
        }
        if (linked_ || !budget.Take())
            return Step::None;
        linked_ = true;
        return Step::Link;
    }
    // Whether the copy draws this frame, after TakeStep: from kDrawAfterSeconds of hold, or once
    // the clock has gone kDrawAfterSeconds - kBuildAfterSeconds since its stages with the link
    // taken in an earlier frame; and in every frame after it drew.
    bool Draws(double held, double travelled) const {
        if (!staged_)
            return false;
        return drawn_ || held >= build_pacing::kDrawAfterSeconds ||
               (linkedBefore_ &&
                travelled - stagedAt_ >= build_pacing::kDrawAfterSeconds - build_pacing::kBuildAfterSeconds);
    }
    bool Drawn() const { return drawn_; }
    void SetDrawn() { drawn_ = true; }
    void Forget() { *this = CopyPace{}; }

private:
    bool staged_ = false;
    bool linked_ = false;
    bool linkedBefore_ = false;  // the link was taken before this frame's TakeStep
    bool drawn_ = false;
    double stagedAt_ = 0.0;
};
