// The field-size motion history: luminance change per frame with a fading, spreading trail. It
// is measured in the pass of the mask field's keyed downsample (RunMaskFieldPasses), which
// writes it as its second output.
#pragma once

#include "analysis/analysis_fields.h"
#include "analysis/analysis_frame.h"

struct MotionSettings {
    float sens = 0.5f;   // Motion_Sens
    float decay = 0.0f;  // the per-frame fade (DecayPerFrame)
};

// The framebuffer that pass draws into: fieldDown and the motion history's next target.
const OutputSet& MotionPassOutputs(const AnalysisFields& fields);
void SetMotionUniforms(ShaderProgram& program, const AnalysisFields& fields, const MotionSettings& settings);
// After the pass: the new history is the current one, and its warm-up counts down.
void StepMotionHistory(AnalysisFields& fields);
