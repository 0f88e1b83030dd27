// Body velocity and the inertial spring per field texel, and the low-pass of its displacement
// that big outputs read instead of filtering per output pixel.
#pragma once

#include "analysis/analysis_fields.h"
#include "analysis/analysis_frame.h"
#include "analysis/analysis_programs.h"

// The signal differences, then one step of the physics with this frame's analysisDt (already
// advanced) into the other entry of both pairs; flips the shared index.
void RunPhysicsPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame, float inertia);

// aspYX: output height / width, the aspect the wrapper's own filter would use.
void RunInertiaLowPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float aspYX);
