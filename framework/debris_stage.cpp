// The debris stage of FXBase's frame: resources on demand and one debris frame after the
// main pass has drawn the effect target.
#include "framework/fx_base.h"

bool FXBase::EnsureDebrisResources(int width, int height) {
    return debris_.Ensure(width, height);
}

void FXBase::RunDebrisStage(FrameState& frame) {
    if (!debrisParams_.resolved) {
        // The parameter list is fixed once the effect is set up.
        debrisParams_.collide = FindParam("Collide");
        debrisParams_.ground = FindParam("Ground");
        debrisParams_.inertia = FindParam("Inertia");
        debrisParams_.resolved = true;
    }
    const int index = SelectDebrisMaterial(ParamValue(pipelineParams_.material, 0.0f), autoMaterial_);
    if (index < 0)
        return;

    DebrisControls controls;
    controls.amount = ParamValue(pipelineParams_.debris, 0.0f);
    controls.collide = ParamValue(debrisParams_.collide, 1.0f);
    controls.ground = ParamValue(debrisParams_.ground, 1.0f);
    controls.inertia = ParamValue(debrisParams_.inertia, 1.0f);

    DebrisFields fields;
    fields.mask = analysis_.fieldHist.Current().texture;
    fields.useMotion = hasMotionControls_;
    fields.motion = hasMotionControls_ ? analysis_.motionHist.Current().texture : fields.mask;
    fields.physics = analysis_.CurrentPhysics().texture;
    fields.dt = analysis_.analysisDt;

    debris_.RunFrame(fields, controls, kDebrisMaterials[static_cast<size_t>(index)], quad_, frame.hostViewport);
}
