// One specialised copy of a program, built and drawn by the rules of shell/build_pacing.h. The
// link step is taken also where the stages found the program in the cache (it then does
// nothing), so which frame draws the copy never depends on what other instances built.
#pragma once

#include <string>

#include "shell/background_program.h"
#include "shell/build_pacing.h"
#include "shell/shader_program.h"

class PacedCopy {
public:
    static bool MayStart(double held, const BuildBudget& budget) { return CopyPace::MayStart(held, budget); }
    // One frame's request of a copy whose key has held `held` on a clock that has travelled
    // `travelled`: the build step the rules allow (fragmentText() makes the text for the stages),
    // then the program if it draws this frame (waited for if the driver still builds it). Null
    // until then and after a failure.
    template <typename FragmentText>
    ShaderProgram* Request(double held, double travelled, BuildBudget& budget, const std::string& vertexText,
                           FragmentText fragmentText) {
        switch (pace_.TakeStep(held, travelled, budget)) {
        case CopyPace::Step::Stages:
            copy_.BeginStages(vertexText, fragmentText());
            break;
        case CopyPace::Step::Link:
            copy_.Link();
            break;
        case CopyPace::Step::None:
            break;
        }
        if (pace_.Drawn())
            return copy_.Built();
        if (!pace_.Draws(held, travelled))
            return nullptr;
        ShaderProgram* program = copy_.Finish();
        if (program)
            pace_.SetDrawn();
        return program;
    }
    void Release() {
        copy_.Release();
        pace_.Forget();
    }

private:
    BackgroundProgram copy_;
    CopyPace pace_;
};
