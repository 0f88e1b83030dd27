// The debris of one effect instance: 96 pieces whose state lives in float textures (one
// texel per piece, four rows, ping-pong), advanced by four simulation passes per debris
// frame, their pictures in a 12 x 8 tile atlas captured at birth, and the draw pass that
// composites them over the effect output into the host framebuffer.
#pragma once

#include <cstdint>

#include "debris/debris_materials.h"
#include "debris/debris_material_programs.h"
#include "debris/debris_uniforms.h"
#include "gl/pass_runner.h"
#include "gl/render_target.h"
#include "gl/target_pool.h"
#include "shell/fullscreen_quad.h"
#include "shell/shader_program.h"

// The analysis fields of the current frame as the simulation reads them.
struct DebrisFields {
    GLuint mask = 0;      // r mask, g soft, b wide
    GLuint motion = 0;    // r trail; the mask again for effects without motion controls
    GLuint physics = 0;   // rg body velocity, uv per second
    bool useMotion = false;
    float dt = 1.0f / 60.0f;  // the analysis time step
};

class DebrisSystem {
public:
    static constexpr int kPieces = 96;
    static constexpr int kRows = 4;
    static constexpr int kAtlasWidth = 384;
    static constexpr int kAtlasHeight = 256;
    static constexpr int kBinColumns = 64;  // grid of the draw pass's piece bins
    static constexpr int kBinRows = 36;

    // Compiles the programs (once; a failure disables debris until Release), acquires the
    // render-size effect target and creates the state and atlas targets (once, cleared).
    // A new render size replaces only the effect target: the pieces keep their state. The
    // viewport is as before afterwards.
    bool Ensure(int width, int height);
    // Every GL object goes; sizes and the compile failure are forgotten. The counters stay.
    void Release();
    // Compiles the programs ahead of the first debris frame (a failure disables debris until
    // Release, as in Ensure).
    bool PreparePrograms() { return CompilePrograms(); }
    // The budget the material copies' builds take from and the clock their hold counts on
    // (shell/build_pacing.h), both the owner's, advanced once per frame. Without a budget each
    // draw may start a build; without a clock the hold counts the draws' time steps.
    void SetBuildPacing(BuildBudget* budget, const ClockDistance* clock) {
        buildBudget_ = budget;
        pacingClock_ = clock;
    }

    // The whole debris frame after the main pass drew the effect target: clocks, the four
    // simulation passes, the atlas capture, the flip and the draw pass into the framebuffer
    // bound now, at hostViewport.
    void RunFrame(const DebrisFields& fields, const DebrisControls& controls, const DebrisMaterial& material,
                  const FullscreenQuad& quad, const Viewport& hostViewport);

    // The steps of RunFrame, in its order.
    void AdvanceClocks(float dt);
    void Simulate(const DebrisFields& fields, const DebrisControls& controls, const DebrisMaterial& material,
                  const FullscreenQuad& quad, const Viewport& hostViewport);
    void Capture(const FullscreenQuad& quad, const Viewport& hostViewport);
    void Flip() { cur_ = 1 - cur_; }
    // The view pass (per piece), the bins (per cell, with culling) and the composite into the
    // framebuffer bound now, at hostViewport.
    void Draw(const DebrisMaterial& material, float lastDt, const FullscreenQuad& quad, const Viewport& hostViewport);

    // Draw with culling (the default: each cell visits its binned pieces, each pixel only
    // pieces that can show there) or visit every piece within its reach circle at every
    // pixel; both give the same picture.
    void SetCulling(bool on) { culling_ = on; }
    // Draw with the copy of the draw program for the material once it is built (the
    // default), or always with the full program; both give the same picture.
    void SetMaterialCopies(bool on) { materialCopies_ = on; }
    bool MaterialCopiesEnabled() const { return materialPrograms_.Enabled(); }
    bool LastDrawUsedMaterialCopy() const { return lastDrawUsedMaterialCopy_; }

    bool Ready() const { return effectTarget_ != nullptr && state_[0][0].Exists(); }
    bool CompileFailed() const { return compileFailed_; }
    const RenderTarget& EffectTarget() const;  // render size; what the main pass draws into
    const RenderTarget& StateRow(int row, int copy) const { return state_[copy][row]; }
    const RenderTarget& Atlas(int copy) const { return atlas_[copy]; }
    RenderTarget& StateRow(int row, int copy) { return state_[copy][row]; }
    RenderTarget& Atlas(int copy) { return atlas_[copy]; }
    const RenderTarget& View() const { return view_; }
    const RenderTarget& Bins() const { return bins_; }
    GLuint ViewBuffer() const { return viewBuffer_; }
    int Current() const { return cur_; }
    uint32_t FrameCounter() const { return frameCounter_; }
    float ParticleClock() const { return static_cast<float>(particleClock_); }
    // Frame seed of the hashes: 1 + 97 x fract(counter x golden ratio), in 1 .. 98.
    float Seed() const;
    // Stored width / height of the effect target, 1.7778 before there is one.
    float Aspect() const;

private:
    bool CompilePrograms();
    void ReleasePrograms();
    bool CreateStateTargets();
    void ReleaseStateTargets();

    ShaderProgram simProgram_;
    ShaderProgram drawProgram_;
    DebrisMaterialPrograms materialPrograms_;
    ShaderProgram atlasProgram_;
    ShaderProgram viewProgram_;
    ShaderProgram binsProgram_;
    DebrisUniforms<23> simUniforms_;
    DebrisUniforms<1> atlasUniforms_;
    DebrisUniforms<13> viewUniforms_;
    DebrisUniforms<2> binsUniforms_;
    DebrisUniforms<7> drawUniforms_[kDebrisMaterialCount + 1];  // per material copy, then the full program
    bool compileFailed_ = false;
    PoolTargetRef effectTarget_ = nullptr;
    RenderTarget state_[2][kRows];  // [copy][row]
    RenderTarget atlas_[2];
    RenderTarget view_;  // per piece, what the draw needs apart from the pixel
    RenderTarget bins_;
    GLuint viewBuffer_ = 0;  // the view rows copied on the GPU: the draw pass's uniform block
    TextureUnitSet* frameTextures_ = nullptr;  // during RunFrame, the textures of all its passes
    bool culling_ = true;
    bool materialCopies_ = true;
    bool lastDrawUsedMaterialCopy_ = false;
    BuildBudget* buildBudget_ = nullptr;
    const ClockDistance* pacingClock_ = nullptr;
    ClockDistance stepClock_;  // the draws' time steps, without a pacing clock
    // The hold of the material drawn (its preset: what picks the copy). A frame of the clock
    // without a draw (debris off) starts it again.
    StateHold materialHold_;
    uint64_t lastDrawFrame_ = 0;
    int cur_ = 0;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    uint32_t frameCounter_ = 0;
    double particleClock_ = 0.0;
};
