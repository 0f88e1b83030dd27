/*
 * Decides per frame whether the stabiliser runs, keeps its texture pair at the wanted size and
 * draws the new output from the host picture and the previous output. A frame calls Decide, then
 * EnsureTextures, then Run. The first two also restart the reveal's warm-up, because its history
 * becomes stale along with this one.
 */
#include "analysis/input_stabiliser.h"

#include <algorithm>

bool InputStabiliser::Decide(const AnalysisControls& controls, RevealField& reveal) {
    // A wanted reveal makes the stabiliser run even when its own smoothing is off.
    const bool run = (controls.personScope && controls.edgeSmooth > 0.001f) || controls.revealWanted;
    if (!run) {
        active = false;
        revealActive = false;
        return false;
    }
    if (!active) {
        warm = 2;
        reveal.warm = 2;
    }
    // The reveal may start while the stabiliser is already running; then only its own warm-up
    // restarts.
    if (controls.revealWanted && !revealActive)
        reveal.warm = 2;
    active = true;
    revealActive = controls.revealWanted;
    return true;
}

bool InputStabiliser::EnsureTextures(int newWidth, int newHeight, RevealField& reveal, const Viewport& hostViewport) {
    if (newWidth == width && newHeight == height && stabTex.Exists())
        return true;
    stabTex.Release();
    reveal.ReleaseTextures();
    // Zeroed until creation succeeds, so a failure is retried at the next call.
    width = 0;
    height = 0;
    warm = 2;
    reveal.warm = 2;
    if (!stabTex.Create(newWidth, newHeight, GL_RGBA8)) {
        stabTex.Release();
        return false;
    }
    // The first runs fall back to the previous output's colour where alpha vanished: start empty.
    for (const RenderTarget& target : stabTex.targets)
        ClearTarget(target, hostViewport);
    width = newWidth;
    height = newHeight;
    return true;
}

void InputStabiliser::Run(ShaderProgram& program, const FullscreenQuad& quad, const Viewport& hostViewport,
                          GLuint hostInput, float amin) {
    // Draws into the target that is not current while sampling the current one; the flip then
    // publishes the result.
    RunPass(program, stabTex.Other(), quad, hostViewport,
            {{0, hostInput, "inputTexture"}, {1, stabTex.Current().texture, "prevTex"}}, [&](ShaderProgram& p) {
                p.SetUniform("amin", amin);
                p.SetUniform("warm", WarmUniform(warm));
            });
    stabTex.Flip();
    CountDown(warm);
}

void InputStabiliser::Release() {
    stabTex.Release();
    width = 0;
    height = 0;
    active = false;
    revealActive = false;
}

void StabiliserSize(const FrameInput& input, float renderScale, int renderWidth, int renderHeight, int* width,
                    int* height) {
    // A size of 0 becomes 1, and the upper bound keeps the unsigned value within int.
    int w = static_cast<int>(std::clamp<FFUInt32>(input.hardwareWidth, 1, 1u << 30));
    int h = static_cast<int>(std::clamp<FFUInt32>(input.hardwareHeight, 1, 1u << 30));
    if (renderScale < 0.999f) {
        w = std::min(w, renderWidth);
        h = std::min(h, renderHeight);
    }
    *width = w;
    *height = h;
}
