// What every scene-analysis pass of one frame shares, and the warm-up rule of its temporal passes.
#pragma once

#include "gl/pass_runner.h"

struct AnalysisFrame {
    const FullscreenQuad& quad;
    Viewport hostViewport;   // restored after every pass
    GLuint input = 0;        // currentInput: the host texture or the stabilised copy
    float maxUV[2] = {1.0f, 1.0f};
    float fieldTexel[2] = {1.0f / 480.0f, 1.0f / 16.0f};
};

// A temporal pass ignores its history until its warm-up counter has run down: the uniform `warm`
// is 1 only once the counter is below 1, and every run counts it down.
inline float WarmUniform(int counter) {
    return counter < 1 ? 1.0f : 0.0f;
}
inline void CountDown(int& counter) {
    if (counter > 0)
        --counter;
}
