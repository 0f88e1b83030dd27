// The three passes that make the person mask field: keyed downsample, horizontal blur, and the
// vertical blur with the temporal smoothing into the history pair. With the motion settings, the
// downsample's pass also measures the motion (its own formula, from the same input taps).
#pragma once

#include "analysis/analysis_fields.h"
#include "analysis/analysis_frame.h"
#include "analysis/analysis_programs.h"
#include "analysis/motion_field.h"

struct MaskFieldSettings {
    float maskMode = 0.0f;
    float lumaKey = 0.12f;
    float amin = 1.0f;  // the smoother's least follow rate per frame
};

void RunMaskFieldPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame,
                        const MaskFieldSettings& settings, const MotionSettings* motion = nullptr);
