// qv-bench --frei0r: what the frei0r filter adds to the effect's frame at 1920x1080. In
// interleaved rounds (the order alternating), the same walking sample at the effect's default
// controls, both on the host clock:
//   effect  the frame an FFGL host gets: set time, beat info, code 17 on a texture already on
//           the GPU, glFinish;
//   frei0r  one f0r_update of quor_vantor.so on the frame in memory (RGBA, straight alpha, top
//           row first): upload through a pixel buffer, the same frame, read back, in the
//           filter's own context.
// Medians and minima of N rounds (--frames), and the filter's own cost: the median of the
// rounds' differences, as a share of the effect's median frame.
#pragma once

#include "bench/bench_options.h"

namespace qvbench {

int RunFrei0r(const Options& o);

}  // namespace qvbench
