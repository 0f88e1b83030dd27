/*
 * Compiles the reveal program on first use, creates its trail pair and draws the next trail from
 * two pictures and the last trail. Run needs a Prepare that returned true.
 */
#include "analysis/motion_reveal.h"

#include "shaders/motion_shaders.h"
#include "shaders/pass_shaders.h"

bool RevealField::CompileProgram() {
    if (program.IsReady())
        return true;
    // A failed compile is remembered, so it is not repeated every frame; Release clears the mark.
    if (failed)
        return false;
    failed = !program.Compile(kQuadVS, "", kRevealFS);
    return !failed;
}

bool RevealField::Prepare(int width, int height, const Viewport& hostViewport) {
    if (!CompileProgram())
        return false;
    // The size is not compared: a new size takes effect because InputStabiliser::EnsureTextures
    // releases this pair first.
    if (revealTex.targets[0].Exists())
        return true;
    warm = 2;
    if (!revealTex.Create(width, height, kRevealFormat)) {
        revealTex.Release();
        return false;
    }
    // The first runs read the new pair as their trail: start it with no trail.
    for (const RenderTarget& target : revealTex.targets)
        ClearTarget(target, hostViewport);
    return true;
}

void RevealField::Run(const AnalysisFrame& frame, const RenderTarget& current, const RenderTarget& previous,
                      int stabiliserWarm, float threshold, float decay) {
    // Both counters must have run down: with warm 0 but stabiliserWarm 1 the history is still
    // ignored.
    const float runWarm = (warm < 1 && stabiliserWarm < 1) ? 1.0f : 0.0f;
    RunPass(program, revealTex.Other(), frame.quad, frame.hostViewport,
            {{0, current.texture, "curTex"}, {1, previous.texture, "prevTex"}, {2, revealTex.Current().texture, "histTex"}},
            [&](ShaderProgram& p) {
                p.SetUniform("texel", 1.0f / static_cast<float>(current.width), 1.0f / static_cast<float>(current.height));
                p.SetUniform("thr", threshold);
                p.SetUniform("decay", decay);
                p.SetUniform("warm", runWarm);
            });
    // The trail just drawn becomes the history of the next run.
    revealTex.Flip();
    CountDown(warm);
}

void RevealField::Release() {
    revealTex.Release();
    program.Release();
    failed = false;
}
