// The reveal field at stabiliser size: which pixels changed since the previous stabilised frame,
// with a soft trail. The wrapper shows the effect only there when Motion_Mode is "Motion".
#pragma once

#include "analysis/analysis_frame.h"
#include "gl/render_target.h"
#include "shell/shader_program.h"

// The trail is stored as 32-bit floats: in 8 bits (or half floats) a slowly decaying value rounds
// back to itself and the trail never fades.
inline constexpr GLint kRevealFormat = GL_RG32F;

struct RevealField {
    TargetPair revealTex;   // kRevealFormat (b reads 0, a reads 1); Current() is bound as revealField
    ShaderProgram program;  // compiled ahead (CompileProgram) or on first use
    int warm = 2;
    bool failed = false;    // the program did not compile; no retry until the GL resources go

    // Compiles the program unless it is ready; false once it has failed.
    bool CompileProgram();
    // Compiles the program and creates the pair at (width, height) when missing. False: no reveal
    // in this frame (a missing pair is tried again next frame).
    bool Prepare(int width, int height, const Viewport& hostViewport);
    // current and previous: this frame's and the last frame's stabilised pictures. stabiliserWarm is
    // the stabiliser's counter after this frame's run: the reveal waits for it as well.
    void Run(const AnalysisFrame& frame, const RenderTarget& current, const RenderTarget& previous,
             int stabiliserWarm, float threshold, float decay);
    void ReleaseTextures() { revealTex.Release(); }
    void Release();
};
