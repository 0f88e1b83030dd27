// Body velocity and the inertial spring per field texel, the low-pass of its displacement that big
// outputs read instead of filtering per output pixel, and for smaller outputs the tiles where the
// per-pixel filter can see any displacement at all.
#pragma once

#include "analysis/analysis_fields.h"
#include "analysis/analysis_frame.h"
#include "analysis/analysis_programs.h"

// The signal differences, then one step of the physics with this frame's analysisDt (already
// advanced) into the other entry of both pairs; flips the shared index. With writeTaps (a frame
// whose main pass reads it) the step also writes the displacement copy inertiaTaps.
void RunPhysicsPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame, float inertia,
                      bool writeTaps);

// aspYX: output height / width, the aspect the wrapper's own filter would use.
void RunInertiaLowPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float aspYX);

// How many tiles (of kInertiaTileTexels field texels) around its own the nine inertia taps of an
// output pixel can reach: 0.04 uv, across scaled by aspectYX (output height / width), plus one
// texel of bilinear support and the pixel's place within its tile. False when that is more than
// kMaxInertiaReachTiles: the taps then run everywhere.
constexpr int kMaxInertiaReachTiles = 16;
bool InertiaReachTiles(int fieldWidth, int fieldHeight, double aspectYX, int radius[2]);

// Marks the tiles of fields.inertiaReach whose neighbourhood within radius tiles holds a
// displacement the taps would not fade to 0, and writes the main pass's two draw commands from them
// into fields.reachCommandBuffer.
void RunInertiaReach(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame,
                     const int radius[2]);
