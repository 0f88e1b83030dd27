// The per-frame pipeline of FXBase: eight stages in fixed order around the effect's main pass.
#include <optional>

#include "framework/frame_geometry.h"
#include "framework/fx_base.h"
#include "shaders/pass_shaders.h"

namespace {

// Stage indices double as the slots of the per-stage timing.
enum Stage { kStab = 0, kFields, kHist, kPre, kState, kMain, kBlit, kDebris };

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

    // The field follows the viewport the host announced; the render size follows the GL viewport.
    const FFGLViewportStruct& announced = GetViewport();
    frame.fieldHeight = frame_geometry::FieldHeight(announced.width, announced.height);
    frame.fieldTexel[0] = 1.0f / static_cast<float>(frame_geometry::kFieldWidth);
    frame.fieldTexel[1] = 1.0f / static_cast<float>(frame.fieldHeight);
    frame.hostViewport = CurrentViewport();
    if (!EnsureAnalysisTargets(frame_geometry::kFieldWidth, frame.fieldHeight, frame.hostViewport))
        return FF_FAIL;

    frame.renderScale = ChooseRenderScale(frame.hostViewport.width, frame.hostViewport.height);
    frame.renderWidth = frame_geometry::RenderSide(frame.hostViewport.width, frame.renderScale);
    frame.renderHeight = frame_geometry::RenderSide(frame.hostViewport.height, frame.renderScale);
    frame.bigOutput = genericInertia_ && static_cast<double>(frame.renderWidth) * frame.renderHeight >
                                             frame_geometry::kBigOutputPixels;

    BeginStage(kStab);
    RunStabStage(frame);
    BeginStage(kFields);
    RunFieldsStage(frame);
    frame.hostViewport.Apply();
    AfterFields();
    BeginStage(kHist);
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
    return FF_SUCCESS;
}

bool FXBase::EnsureAnalysisTargets(int width, int height, const Viewport& hostViewport) {
    return analysis_.Ensure(width, height, hasMotionControls_, genericInertia_, hostViewport);
}

// Stage boundaries are where per-stage GPU timing hooks in.
void FXBase::BeginStage(int /*stageIndex*/) {}

// Input stabiliser and motion reveal; nothing runs until those passes are part of the pipeline.
void FXBase::RunStabStage(FrameState& /*frame*/) {}

// Mask, motion and body-physics passes at field size. Until they run, the fields keep the
// neutral contents they were created with (no motion, no displacement).
void FXBase::RunFieldsStage(FrameState& /*frame*/) {}

// Echo capture, pre-pass and state passes for effects that opted in to memory.
void FXBase::RunHistStage(FrameState& /*frame*/) {}
void FXBase::RunPreStage(FrameState& /*frame*/) {}
void FXBase::RunStateStage(FrameState& /*frame*/) {}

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

void FXBase::RunMainPass(FrameState& frame) {
    std::optional<ffglex::ScopedFramebufferBinding> offscreen;
    if (frame.kind != FrameKind::Direct) {
        offscreen.emplace(frame.targetFramebuffer);
        glViewport(0, 0, frame.targetWidth, frame.targetHeight);
        ClearBoundFramebuffer();
    }

    ShaderProgram& program = mainShader_;
    ffglex::ScopedShaderBinding shader(program.Program());
    {
        TextureUnitSet textures;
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
                textures.Bind(program, 15, analysis_.inertiaTarget.texture, "inertiaField");
            glUniform1f(program.UniformLocation("fxInertiaPre"), frame.bigOutput ? 1.0f : 0.0f);
        }

        if (brandEnabled_)
            BindBrand(program);
        BindExtras(program);
        quad_.Draw();
        UnbindExtras();
        if (brandEnabled_)
            UnbindBrand();
    }
    if (offscreen) {
        offscreen.reset();
        frame.hostViewport.Apply();
    }
}

void FXBase::RunBlit(const FrameState& frame) {
    frame.hostViewport.Apply();
    ffglex::ScopedShaderBinding shader(blitProgram_.Program());
    TextureUnitSet textures;
    textures.Bind(blitProgram_, 0, scaledTarget_->target.texture, "src");
    quad_.Draw();
}
