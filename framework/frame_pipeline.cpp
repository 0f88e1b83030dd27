// The per-frame pipeline of FXBase: eight stages in fixed order around the effect's main pass.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "analysis/body_physics.h"
#include "analysis/mask_field.h"
#include "diagnostics/pass_timing.h"
#include "gl/frame_geometry.h"
#include "framework/fx_base.h"
#include "shaders/pass_shaders.h"
#include "shaders/physics_shaders.h"

namespace {

// The stages are the slots of the per-stage timing.
using namespace pass_timing;

Viewport CurrentViewport() {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return Viewport{v[0], v[1], v[2], v[3]};
}

}  // namespace

float FXBase::ChooseRenderScale(int width, int height) const {
    return frame_geometry::ChooseRenderScale(ParamValue(pipelineParams_.renderScale, 0.0f), width, height);
}

FFUInt32 FXBase::Render(ProcessOpenGLStruct* record) {
    FrameState frame;
    if (!record || !ReadFrameInput(*record, frame.input))
        return FF_FAIL;
    frame.currentInput = frame.input.texture;
    // A host clock that stands still counts a sixtieth of a second a frame here (the frame counter
    // stands in for the real clock), so which program draws never depends on the machine's speed.
    programDistance_.Advance(programClock_.Advance(GetHostTime(), static_cast<double>(GetClock().frame) / 60.0));
    buildBudget_ = BuildBudget{};

    // The field follows the viewport the host announced; the render size follows the GL viewport.
    const FFGLViewportStruct& announced = GetViewport();
    frame.fieldHeight = frame_geometry::FieldHeight(announced.width, announced.height);
    frame.fieldTexel[0] = 1.0f / static_cast<float>(frame_geometry::kFieldWidth);
    frame.fieldTexel[1] = 1.0f / static_cast<float>(frame.fieldHeight);
    frame.hostViewport = CurrentViewport();
    if (!EnsureAnalysisTargets(frame_geometry::kFieldWidth, frame.fieldHeight, frame.hostViewport))
        return FF_FAIL;
    frame.controls = ReadAnalysisControls(analysisParams_, revealAllowed_);
    PerfFrameBegin(perf_);

    frame.renderScale = ChooseRenderScale(frame.hostViewport.width, frame.hostViewport.height);
    frame.renderWidth = frame_geometry::RenderSide(frame.hostViewport.width, frame.renderScale);
    frame.renderHeight = frame_geometry::RenderSide(frame.hostViewport.height, frame.renderScale);
    frame.bigOutput = genericInertia_ && static_cast<double>(frame.renderWidth) * frame.renderHeight >
                                             frame_geometry::kBigOutputPixels;
    frame.inertiaTaps = inertiaTapsCopy_ && !frame.bigOutput && analysis_.inertiaTaps.Exists();

    BeginStage(kStab);
    RunStabStage(frame);
    BeginStage(kFields);
    RunFieldsStage(frame);
    frame.hostViewport.Apply();
    AfterFields();
    BeginStage(kHist);
    memoryClock_.Advance(GetHostTime(), static_cast<double>(GetClock().frameStamp) * 1e-9);
    RunHistStage(frame);
    beatClock_ = barClock_.Advance(GetBarPhase());
    BeginStage(kPre);
    RunPreStage(frame);
    BeginStage(kState);
    RunStateStage(frame);
    BeginStage(kMain);
    ChooseMainTarget(frame);
    RunMainPass(frame);
    BeginStage(kBlit);
    if (frame.kind == FrameKind::Scaled)
        RunBlit(frame);
    BeginStage(kDebris);
    if (frame.kind == FrameKind::Debris)
        RunDebrisStage(frame);
    glActiveTexture(GL_TEXTURE0);
    PassTimerReport();
    PerfFrameEnd(perf_, frame.hostViewport.width, frame.hostViewport.height, frame.renderScale);
    return FF_SUCCESS;
}

bool FXBase::EnsureAnalysisTargets(int width, int height, const Viewport& hostViewport) {
    return analysis_.Ensure(width, height, hasMotionControls_, genericInertia_, inertiaTapsCopy_, hostViewport);
}

void FXBase::BeginStage(int stageIndex) {
    PassTimerBegin(stageIndex);
}

AnalysisFrame FXBase::MakeAnalysisFrame(const FrameState& frame) const {
    return AnalysisFrame{quad_, frame.hostViewport, frame.currentInput, {frame.input.maxUV[0], frame.input.maxUV[1]},
                         {frame.fieldTexel[0], frame.fieldTexel[1]}};
}

// Input stabiliser, then the reveal, both with the time step the previous frame left. When the
// stabiliser runs, its output is the input of everything after it.
void FXBase::RunStabStage(FrameState& frame) {
    if (!stabiliser_.Decide(frame.controls, reveal_))
        return;
    int width = 0, height = 0;
    StabiliserSize(frame.input, frame.renderScale, frame.renderWidth, frame.renderHeight, &width, &height);
    if (!stabiliser_.EnsureTextures(width, height, reveal_, frame.hostViewport))
        return;
    const bool revealOn = frame.controls.revealWanted && reveal_.Prepare(width, height, frame.hostViewport);

    const float amin = EdgeSmoothFloor(frame.controls.edgeSmooth, analysis_.analysisDt);
    stabiliser_.Run(analysisPrograms_.stabInput, quad_, frame.hostViewport, frame.input.texture, amin);
    frame.currentInput = stabiliser_.stabTex.Current().texture;

    if (revealOn)
        reveal_.Run(MakeAnalysisFrame(frame), stabiliser_.stabTex.Current(), stabiliser_.stabTex.Other(),
                    stabiliser_.warm, RevealThreshold(frame.controls.revealSens),
                    DecayPerFrame(frame.controls.revealDecay, analysis_.analysisDt));
}

// Mask (with motion) and body-physics passes at field size, in that order; the time step
// advances between the mask passes and the physics.
void FXBase::RunFieldsStage(FrameState& frame) {
    const AnalysisFrame analysisFrame = MakeAnalysisFrame(frame);
    const AnalysisControls& controls = frame.controls;

    MaskFieldSettings mask;
    mask.maskMode = controls.maskMode;
    mask.lumaKey = controls.lumaKey;
    mask.amin = EdgeSmoothFloor(controls.edgeSmooth, analysis_.analysisDt);
    MotionSettings motion;
    motion.sens = controls.motionSens;
    motion.decay = DecayPerFrame(controls.motionDecay, analysis_.analysisDt);
    RunMaskFieldPasses(analysisPrograms_, analysis_, analysisFrame, mask, hasMotionControls_ ? &motion : nullptr);

    analysis_.AdvanceClock(GetHostTime());
    RunPhysicsPasses(analysisPrograms_, analysis_, analysisFrame, controls.inertia, frame.inertiaTaps);

    if (frame.bigOutput && controls.inertia > 0.0f && analysis_.inertiaTarget.Exists()) {
        const float aspYX = static_cast<float>(frame.hostViewport.height) /
                            static_cast<float>(std::max(1, frame.hostViewport.width));
        RunInertiaLowPass(analysisPrograms_.inertia, analysis_, analysisFrame, aspYX);
    } else if (genericInertia_ && controls.inertia > 0.0f && analysis_.inertiaReach.Exists()) {
        // The wrapper's taps scale across by its resolution: the announced viewport in a direct
        // frame, the render size otherwise. The wider reach of the two serves both.
        const FFGLViewportStruct& announced = GetViewport();
        const double aspectYX = std::max(
            static_cast<double>(announced.height) / std::max<double>(1.0, announced.width),
            static_cast<double>(frame.renderHeight) / std::max(1, frame.renderWidth));
        int radius[2];
        if (InertiaReachTiles(frame_geometry::kFieldWidth, frame.fieldHeight, aspectYX, radius)) {
            RunInertiaReach(analysisPrograms_, analysis_, analysisFrame, radius);
            frame.inertiaReach = true;
        }
    }
}

void FXBase::ChooseMainTarget(FrameState& frame) {
    frame.kind = FrameKind::Direct;
    const int material = frame_geometry::RoundHalfAway(ParamValue(pipelineParams_.material, 0.0f));
    const float debris = ParamValue(pipelineParams_.debris, 0.0f);
    if (material != 0 && debris > 0.001f && EnsureDebrisResources(frame.renderWidth, frame.renderHeight)) {
        UseOffscreenTarget(frame, FrameKind::Debris, debris_.EffectTarget());
        return;
    }
    if (frame.renderScale >= 0.999f)
        return;
    if (!blitProgram_.IsReady() && !blitFailed_) {
        if (!blitProgram_.Compile(kQuadVS, "", kBlitFS))
            blitFailed_ = true;
    }
    if (blitProgram_.IsReady() && AcquirePoolTarget(scaledTarget_, frame.renderWidth, frame.renderHeight))
        UseOffscreenTarget(frame, FrameKind::Scaled, scaledTarget_->target);
}

void FXBase::UseOffscreenTarget(FrameState& frame, FrameKind kind, const RenderTarget& target) {
    frame.kind = kind;
    frame.targetFramebuffer = target.framebuffer;
    frame.targetWidth = target.width;
    frame.targetHeight = target.height;
}

// The guard on input reads changes nothing where the picture fills its texture (maxUV 1) and the
// texture clamps to its edge without mipmaps: reads past the last texel centre give that texel
// anyway. Any other texture keeps the guard.
bool FXBase::InputNeedsGuard(const FrameState& frame) {
    if (frame.input.maxUV[0] != 1.0f || frame.input.maxUV[1] != 1.0f)
        return true;
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    {
        ffglex::ScopedActiveTextureUnit unit(0);
        ffglex::ScopedTextureBinding bind(frame.currentInput);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    }
    const bool oneLevelOneFilter = minFilter == magFilter && (minFilter == GL_LINEAR || minFilter == GL_NEAREST);
    return !(wrapS == GL_CLAMP_TO_EDGE && wrapT == GL_CLAMP_TO_EDGE && oneLevelOneFilter);
}

// The wrapper's decisions for this frame, taken from the same values the full program's uniforms
// get, and the effect's folded controls.
MainVariantKey FXBase::MainKey(const FrameState& frame) const {
    MainVariantKey key;
    key.switches.inertia = genericInertia_ && ParamValue(analysisParams_.inertia, 0.0f) > 0.0f;
    key.switches.studio3D = ParamValue(pipelineParams_.studio3D, 0.0f) > 0.001f;
    key.switches.reveal = revealAllowed_ && ParamValue(analysisParams_.motionMode, 0.0f) > 0.5f &&
                          ParamValue(analysisParams_.motion, 0.0f) > 0.001f;
    key.switches.inertiaPrefiltered = frame.bigOutput ? 1.0f : 0.0f;
    key.switches.inertiaTaps = frame.inertiaTaps;
    key.switches.inputGuard = frame.inputGuard;
    for (const ffglqs::Param* param : foldedParams_) {
        const float value = param->GetValue();
        const bool option = dynamic_cast<const ffglqs::ParamOption*>(param) != nullptr;
        if (option || value == 0.0f)
            key.folded.push_back({param->GetName(), FoldedValue(value, option)});
    }
    return key;
}

// A specialised program once its key has held and it is built, the full one until then. In a frame with reach tiles,
// once both copies exist, both are drawn through the tiles' indirect commands: the inertia copy
// draws while any tile is marked, the copy without inertia code while none is (the taps would give
// exactly nothing anywhere). The GPU picks; nothing is read back.
FXBase::MainDraw FXBase::ChooseMainDraw(const FrameState& frame) {
    const MainVariantKey key = MainKey(frame);
    const double travelled = programDistance_.Travelled();
    const double held = mainVariants_.Enabled() ? mainHold_.Held(key.Hash(), travelled) : 0.0;
    ShaderProgram* variant = mainVariants_.Find(key, held, travelled, buildBudget_);
    if (frame.inertiaReach && analysis_.reachCommandBuffer != 0 && key.switches.inertia) {
        // Asked for alongside the inertia copy, so that both are built before either draws.
        MainVariantKey stillKey = key;
        stillKey.switches.inertia = false;
        ShaderProgram* still = mainVariants_.Find(stillKey, held, travelled, buildBudget_);
        if (variant && still)
            return MainDraw{nullptr, variant, still};
    }
    return MainDraw{variant ? variant : &mainShader_, nullptr, nullptr};
}

void FXBase::RunMainPass(FrameState& frame) {
    std::optional<ffglex::ScopedFramebufferBinding> offscreen;
    if (frame.kind != FrameKind::Direct) {
        offscreen.emplace(frame.targetFramebuffer);
        glViewport(0, 0, frame.targetWidth, frame.targetHeight);
        ClearBoundFramebuffer();
    }

    if (mainVariants_.Enabled())
        frame.inputGuard = InputNeedsGuard(frame);
    const MainDraw draw = ChooseMainDraw(frame);
    {
        TextureUnitSet textures;
        if (draw.whole) {
            DrawMainProgram(*draw.whole, frame, textures, MainDrawKind::Quad);
            lastMainProgram_ = draw.whole->Program();
        } else {
            DrawMainProgram(*draw.moving, frame, textures, MainDrawKind::IfAnyTileMarked);
            DrawMainProgram(*draw.still, frame, textures, MainDrawKind::IfNoTileMarked);
            lastMainProgram_ = draw.moving->Program();
        }
        lastMainPair_ = draw.whole == nullptr;
    }
    if (offscreen) {
        offscreen.reset();
        frame.hostViewport.Apply();
    }
}

// One draw of the main pass: the program's uniforms and textures, then the quad, directly or
// through one of the reach tiles' commands.
void FXBase::DrawMainProgram(ShaderProgram& program, const FrameState& frame, TextureUnitSet& textures,
                             MainDrawKind kind) {
    ffglex::ScopedShaderBinding shader(program.Program());
    if (&program != &mainShader_) {
        SendStandardUniforms(program);
        SendParamUniforms(program);
    }
    textures.Bind(program, 0, frame.currentInput, "inputTexture");
    glUniform2f(program.UniformLocation("maxUV"), frame.input.maxUV[0], frame.input.maxUV[1]);
    glUniform2f(program.UniformLocation("fieldTexel"), frame.fieldTexel[0], frame.fieldTexel[1]);
    if (frame.kind != FrameKind::Direct)
        glUniform2f(program.UniformLocation("resolution"), static_cast<float>(frame.targetWidth),
                    static_cast<float>(frame.targetHeight));
    if (analysis_.fieldHist.Exists())
        textures.Bind(program, 1, analysis_.fieldHist.Current().texture, "maskField");
    glUniform1f(program.UniformLocation("beatClock"), beatClock_);
    if (hasMotionControls_ && analysis_.motionHist.Exists())
        textures.Bind(program, 3, analysis_.motionHist.Current().texture, "motionField");
    if (analysis_.CurrentPhysics().Exists())
        textures.Bind(program, 5, analysis_.CurrentPhysics().texture, "physField");
    if (genericInertia_) {
        if (frame.bigOutput && analysis_.inertiaTarget.Exists())
            textures.Bind(program, kInertiaFieldUnit, analysis_.inertiaTarget.texture, "inertiaField");
        glUniform1f(program.UniformLocation("fxInertiaPre"), frame.bigOutput ? 1.0f : 0.0f);
        if (frame.inertiaReach)
            textures.Bind(program, kInertiaReachUnit, analysis_.inertiaReach.texture, "inertiaReach");
        glUniform1f(program.UniformLocation("fxInertiaReach"), frame.inertiaReach ? 1.0f : 0.0f);
        if (frame.inertiaTaps)
            textures.Bind(program, kInertiaTapsUnit, analysis_.inertiaTaps.texture, "inertiaTaps");
        glUniform1f(program.UniformLocation("fxInertiaTaps"), frame.inertiaTaps ? 1.0f : 0.0f);
    }
    // Bound whenever it exists, also in frames without a reveal pass; the wrapper decides.
    if (revealAllowed_ && reveal_.revealTex.Exists())
        textures.Bind(program, 6, reveal_.revealTex.Current().texture, "revealField");
    BindMemoryTextures(program, textures);

    if (brandEnabled_)
        BindBrand(program);
    BindExtras(program);
    if (kind == MainDrawKind::Quad)
        quad_.Draw();
    else
        quad_.DrawIndirect(analysis_.reachCommandBuffer,
                           kind == MainDrawKind::IfAnyTileMarked ? kReachCommandIfMarked : kReachCommandIfNoneMarked);
    UnbindExtras();
    if (brandEnabled_)
        UnbindBrand();
}

void FXBase::RunBlit(const FrameState& frame) {
    frame.hostViewport.Apply();
    ffglex::ScopedShaderBinding shader(blitProgram_.Program());
    TextureUnitSet textures;
    textures.Bind(blitProgram_, 0, scaledTarget_->target.texture, "src");
    quad_.Draw();
}
