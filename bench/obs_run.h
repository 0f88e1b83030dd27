// qv-bench --obs: what the OBS filter adds to the effect's frame at 1920x1080. In interleaved
// rounds (the order alternating), the same walking sample at the effect's default controls,
// both on the host clock, each in its own instance of the plug-in:
//   effect  the frame an FFGL host gets: set time, code 17 on a texture already on the GPU,
//           glFinish;
//   obs     the same frame as the OBS module runs it (obs/plugin_filter.cpp): OBS's GL state
//           read, the plug-in's default state set, the picture copied out of the sRGB texture
//           OBS rendered the source into, the frame, OBS's state put back, glFinish. (OBS's
//           own drawing of the source and of the filter's output is not counted: OBS draws a
//           source and its result with or without the filter.)
// Medians and minima of N rounds (--frames), and the filter's own cost: the median of the
// rounds' differences, as a share of the effect's median frame.
#pragma once

#include "bench/bench_options.h"

namespace qvbench {

int RunObs(const Options& o);

}  // namespace qvbench
