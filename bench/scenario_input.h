// The input of a measurement: the built-in sample picture at the output size; in the debris
// scenario also a copy moved sideways, alternated frame by frame so the performer moves.
#pragma once

#include <vector>

#include "bench/bench_options.h"
#include "host/gl_textures.h"

namespace qvbench {

// Empty on failure. Frame n uses element n % size().
std::vector<qvhost::InputTexture> ScenarioInputs(const Options& o, Size size);

}  // namespace qvbench
