// The base of every effect of the framework: common controls, composed programs and the
// staged frame pipeline around the effect's own fragment shader.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_controls.h"
#include "analysis/analysis_fields.h"
#include "analysis/analysis_programs.h"
#include "analysis/input_stabiliser.h"
#include "analysis/motion_reveal.h"
#include "diagnostics/perf_log.h"
#include "debris/debris_system.h"
#include "framework/bar_clock.h"
#include "gl/pass_runner.h"
#include "gl/target_pool.h"
#include "framework/main_variants.h"
#include "framework/memory_clock.h"
#include "shell/effect.h"
#include "shell/frame_input.h"

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override;

    bool OnInitGL() override;
    FFUInt32 Render(ProcessOpenGLStruct* frame) override;
    void OnDeInitGL() override;

    // Hooks for effects; all empty here.
    virtual void BindExtras(ShaderProgram& mainProgram) {}
    virtual void UnbindExtras() {}
    virtual void AfterFields() {}
    virtual void BindBrand(ShaderProgram& mainProgram) {}
    virtual void UnbindBrand() {}

    // First parameter with exactly this name, or null.
    ffglqs::Param* FindParam(const std::string& name) const;
    // Render scale for a viewport, from the Render_Scale control ("Auto" when missing).
    float ChooseRenderScale(int width, int height) const;

    int GetAutoMaterial() const { return autoMaterial_; }
    bool RevealAllowed() const { return revealAllowed_; }
    bool HasMotionControls() const { return hasMotionControls_; }
    bool GenericInertia() const { return genericInertia_; }
    bool BrandEnabled() const { return brandEnabled_; }
    const std::string& GetPreSource() const { return preSource_; }
    const std::string& GetStateSource() const { return stateSource_; }
    float GetBeatClock() const { return beatClock_; }
    // The analysis state as the last frame left it (for tests and diagnostics).
    const AnalysisFields& GetAnalysisFields() const { return analysis_; }
    const InputStabiliser& GetInputStabiliser() const { return stabiliser_; }
    // The specialised main programs, and the program the last main pass drew with.
    const MainProgramVariants& GetMainVariants() const { return mainVariants_; }
    // (For a pair, the inertia copy.)
    GLuint LastMainProgram() const { return lastMainProgram_; }
    // The last main pass issued the pair of draws the reach tiles choose between.
    bool LastMainDrewPair() const { return lastMainPair_; }
    const DebrisSystem& GetDebris() const { return debris_; }

protected:
    // Last statement of an effect's constructor: adds the common controls, names every
    // parameter for display and composes the effect's programs. No GL work.
    void SetupEffect(const std::string& shaderText, int make3D, int autoMaterial, int maskPreset);

    // Opt-ins, made before SetupEffect.
    // State passes: a persistent memory at scale x the viewport, drawn `iterations` times a frame.
    void EnableState(float scale = 1.0f, int iterations = 1);
    // Echo history: `frames` (1..4) past inputs at scale x the viewport, one every delaySeconds
    // (or every Delay seconds when the effect has a Delay parameter).
    void EnableHistory(int frames, float scale = 0.5f, float delaySeconds = 0.1f);
    // Pre-pass at scale x the render size within maxPixels texels; a fixed width above 0 gives a
    // fixed size with 32-bit float texels instead.
    void EnablePre(float scale = 0.5f, double maxPixels = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
    // Float controls that select code in the effect's main (a palette option, a strength whose 0
    // turns a feature off). The specialised main programs fold an option to its value and any
    // other control to 0 while it is exactly 0.
    void FoldIntoMainVariants(std::vector<std::string> names) { foldedNames_ = std::move(names); }

private:
    // What one frame is drawn into.
    enum class FrameKind { Direct, Scaled, Debris };

    // Per-frame values, computed anew every frame.
    struct FrameState {
        FrameInput input;
        GLuint currentInput = 0;
        int fieldHeight = 16;
        float fieldTexel[2] = {0.0f, 0.0f};
        Viewport hostViewport;
        float renderScale = 1.0f;
        int renderWidth = 16;
        int renderHeight = 16;
        bool bigOutput = false;
        bool inertiaReach = false;  // the reach tiles were drawn this frame
        bool inertiaTaps = false;   // the taps read the two-channel displacement copy
        bool inputGuard = true;     // the main pass's input reads need their edge guard
        AnalysisControls controls;
        FrameKind kind = FrameKind::Direct;
        // What the main pass draws into in scaled and debris frames.
        GLuint targetFramebuffer = 0;
        int targetWidth = 0;
        int targetHeight = 0;
    };

    // Controls the pipeline reads every frame; resolved once, after SetupEffect.
    struct PipelineParams {
        ffglqs::Param* renderScale = nullptr;
        ffglqs::Param* debris = nullptr;
        ffglqs::Param* material = nullptr;
        ffglqs::Param* studio3D = nullptr;
    };

    void AddCommonParams(int make3D, int maskPreset);
    void ResolvePipelineParams();
    float ParamValue(const ffglqs::Param* param, float fallback) const;

    bool EnsureAnalysisTargets(int width, int height, const Viewport& hostViewport);
    AnalysisFrame MakeAnalysisFrame(const FrameState& frame) const;
    void BeginStage(int stageIndex);
    void RunStabStage(FrameState& frame);
    void RunFieldsStage(FrameState& frame);
    void RunHistStage(FrameState& frame);
    void RunPreStage(FrameState& frame);
    void RunStateStage(FrameState& frame);
    void ChooseMainTarget(FrameState& frame);
    static void UseOffscreenTarget(FrameState& frame, FrameKind kind, const RenderTarget& target);
    // The programs of one main pass: one for every frame, or a pair of which the reach tiles pick
    // one on the GPU: the inertia copy while any tile is marked, the copy without inertia else.
    struct MainDraw {
        ShaderProgram* whole = nullptr;
        ShaderProgram* moving = nullptr;
        ShaderProgram* still = nullptr;
    };
    // Which draw of the main pass: the quad, or one of the reach tiles' two indirect commands.
    enum class MainDrawKind { Quad, IfAnyTileMarked, IfNoTileMarked };

    static bool InputNeedsGuard(const FrameState& frame);
    MainVariantKey MainKey(const FrameState& frame) const;
    MainDraw ChooseMainDraw(const FrameState& frame);
    void RunMainPass(FrameState& frame);
    void DrawMainProgram(ShaderProgram& program, const FrameState& frame, TextureUnitSet& textures,
                         MainDrawKind kind);
    void RunBlit(const FrameState& frame);
    void RunDebrisStage(FrameState& frame);
    bool EnsureDebrisResources(int width, int height);

    // Set-up results.
    int autoMaterial_ = 0;
    bool revealAllowed_ = false;
    bool hasMotionControls_ = false;
    bool genericInertia_ = false;
    bool brandEnabled_ = false;
    std::string preSource_;
    std::string stateSource_;
    PipelineParams pipelineParams_;
    AnalysisParams analysisParams_;

    // Opt-ins.
    bool stateEnabled_ = false;
    float stateScale_ = 1.0f;
    int stateIterations_ = 1;
    int historyFrames_ = 0;
    float echoScale_ = 0.5f;
    float echoDelay_ = 0.1f;
    bool preEnabled_ = false;
    float preScale_ = 0.5f;
    double preMaxPixels_ = 1036800.0;
    int preFixedWidth_ = 0;
    int preFixedHeight_ = 0;

    // Specialised copies of the main program and what they fold.
    MainProgramVariants mainVariants_;
    std::vector<std::string> foldedNames_;
    std::vector<ffglqs::Param*> foldedParams_;
    GLuint lastMainProgram_ = 0;
    bool lastMainPair_ = false;
    // Paces the builds of the copies (main and debris) on the host's clock: one a frame, for a
    // key that has held on the distance the clock travelled (shell/build_pacing.h).
    MemoryClock programClock_;
    ClockDistance programDistance_;
    StateHold mainHold_;
    BuildBudget buildBudget_;
    // The driver has a unit for the displacement copy, and FX_PHYSICS_TAPS=1 does not ask the taps
    // to read the physics field itself (comparisons, diagnosis).
    bool inertiaTapsCopy_ = false;

    // Programs of the framework's own passes.
    ShaderProgram preProgram_;
    ShaderProgram stateProgram_;
    ShaderProgram blitProgram_;
    bool blitFailed_ = false;

    // Scene analysis: field-size targets and programs, the stabiliser and the reveal.
    AnalysisFields analysis_;
    AnalysisPrograms analysisPrograms_;
    InputStabiliser stabiliser_;
    RevealField reveal_;

    // Targets.
    PoolTargetRef scaledTarget_ = nullptr;

    // Debris: pieces, atlas, programs and the effect target under them (debris/debris_stage.cpp).
    struct DebrisParams {
        bool resolved = false;
        ffglqs::Param* collide = nullptr;
        ffglqs::Param* ground = nullptr;
        ffglqs::Param* inertia = nullptr;
    };
    DebrisSystem debris_;
    DebrisParams debrisParams_;

    // Lives as long as the instance; GL release does not reset it.
    BarClock barClock_;
    float beatClock_ = 0.0f;

    // ---- Effect memory (effect_memory.cpp): echo history, pre-pass, state passes ----
    void BindMemoryTextures(ShaderProgram& program, TextureUnitSet& textures);
    void ReleaseMemory();
    double EchoInterval() const;

    static constexpr int kEchoSlots = 4;
    ShaderProgram echoProgram_;
    RenderTarget echoSlots_[kEchoSlots];
    int echoWidth_ = 0;  // recorded slot size; 0 x 0 while the slots are not all there
    int echoHeight_ = 0;
    int echoWriteIndex_ = 0;  // slot the next capture writes; the newest is the one before
    MemoryClock memoryClock_;  // echo and state times below are on this clock
    double echoCaptureTime_[kEchoSlots] = {0.0, 0.0, 0.0, 0.0};  // memory time of each capture
    double lastEchoTime_ = -1.0;                                  // negative: none yet
    RenderTarget preTarget_;
    int preWidth_ = 0;  // recorded pre size
    int preHeight_ = 0;
    TargetPair stateTargets_;  // current = the newest memory
    int stateWidth_ = 0;       // recorded state size
    int stateHeight_ = 0;
    double lastStateTime_ = -1.0;  // memory time of the previous state step; negative: none
    float stateDtValue_ = 1.0f / 60.0f;

    // ---- Diagnostics ----
    PerfSampler perf_;
};
