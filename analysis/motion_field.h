// The field-size motion history: luminance change per frame with a fading, spreading trail.
#pragma once

#include "analysis/analysis_fields.h"
#include "analysis/analysis_frame.h"

// sens is Motion_Sens; decay the per-frame fade (DecayPerFrame).
void RunMotionPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float sens,
                   float decay);
