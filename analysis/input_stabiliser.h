// The input stabiliser: a steadied copy of the host picture (alpha smoothed against its own previous
// output) that replaces the host texture for the rest of the frame, and the per-frame decision of
// whether it and the reveal run.
#pragma once

#include "analysis/analysis_controls.h"
#include "analysis/analysis_frame.h"
#include "analysis/motion_reveal.h"
#include "shell/frame_input.h"

struct InputStabiliser {
    TargetPair stabTex;   // RGBA8, covers the whole host texture; Current() is the latest output
    int width = 0;        // size the pair was made for; 0 x 0 when released
    int height = 0;
    int warm = 2;
    bool active = false;        // ran in the previous frame
    bool revealActive = false;  // the reveal was wanted in the previous frame

    // Whether the stabiliser runs this frame. A pass that starts again after frames without it
    // restarts its warm-up (the reveal's too).
    bool Decide(const AnalysisControls& controls, RevealField& reveal);
    // The pair at (width, height); a new size also drops the reveal pair, which follows this size.
    // False: neither the stabiliser nor the reveal runs this frame.
    bool EnsureTextures(int newWidth, int newHeight, RevealField& reveal, const Viewport& hostViewport);
    // One run from the host texture; Current() is its output afterwards.
    void Run(ShaderProgram& program, const FullscreenQuad& quad, const Viewport& hostViewport, GLuint hostInput,
             float amin);
    void Release();
};

// The host texture's allocated size, no larger than the render size while the render scale is
// below 0.999 (the stabiliser then also reduces the picture for the rest of the frame).
void StabiliserSize(const FrameInput& input, float renderScale, int renderWidth, int renderHeight, int* width,
                    int* height);
