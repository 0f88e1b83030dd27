// When specialised copies of a program are built and drawn. Most drivers build a program on the
// thread that asks for it (Mesa runs the compiler and linker inside the call even with parallel
// shader compile), so a copy built in the frame of a control change would stall that frame.
// Instead the full program draws a new state; once the state has held kBuildAfterSeconds on the
// host's clock, its copy is built in two steps (the stages, then the link), at most one step per
// instance and frame, and from kDrawAfterSeconds on the copy draws (waited for, should the driver
// still be building it), so which program draws a frame follows the host's clock alone, never how
// fast the driver was: a render gives the same pictures however warm the driver's caches are. A
// state whose copy has drawn once draws with it again from its first frame.
#pragma once

#include <cstdint>
#include <string>

#include "shell/background_program.h"
#include "shell/shader_program.h"

namespace build_pacing {

constexpr double kBuildAfterSeconds = 0.25;
constexpr double kDrawAfterSeconds = 0.5;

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

// How long one state, known by a number (a hash of what decides it), has held on a clock read
// once per frame. A new state starts again at 0, and so does a clock that went back (a host
// seeking backwards).
class StateHold {
public:
    double Held(uint64_t state, double now) {
        if (!known_ || state != state_ || now < since_) {
            known_ = true;
            state_ = state;
            since_ = now;
        }
        return now - since_;
    }
    void Forget() { known_ = false; }

private:
    bool known_ = false;
    uint64_t state_ = 0;
    double since_ = 0.0;
};

// One specialised copy drawn by these rules.
class PacedCopy {
public:
    // Whether a build would start this frame (a caller with a cap makes room first).
    static bool MayStart(double held, const BuildBudget& budget) {
        return held >= build_pacing::kBuildAfterSeconds && !budget.spent;
    }
    // One frame's request of a state that has held `held` seconds: the stages at the first call
    // from kBuildAfterSeconds on (fragmentText() makes the text), the link at a later one, one
    // budget step each; the program from kDrawAfterSeconds on (waited for if the driver still
    // builds it), and at once in every frame after it drew. Null until then and after a failure.
    template <typename FragmentText>
    ShaderProgram* Request(double held, BuildBudget& budget, const std::string& vertexText, FragmentText fragmentText) {
        if (!copy_.Started()) {
            if (held < build_pacing::kBuildAfterSeconds || !budget.Take())
                return nullptr;
            copy_.BeginStages(vertexText, fragmentText());
        } else if (copy_.NeedsLink() && held >= build_pacing::kBuildAfterSeconds && budget.Take()) {
            copy_.Link();
        }
        if (drawn_)
            return copy_.Built();
        if (held < build_pacing::kDrawAfterSeconds)
            return nullptr;
        ShaderProgram* program = copy_.Finish();
        drawn_ = program != nullptr;
        return program;
    }
    void Release() {
        copy_.Release();
        drawn_ = false;
    }

private:
    BackgroundProgram copy_;
    bool drawn_ = false;  // returned for drawing once
};
