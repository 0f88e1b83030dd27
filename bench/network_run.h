// The person network's run (qv-bench --network): its time per run with each model against Quor
// Vantor's default frame of the same 1920x1080 picture in the same context, as ratios, with float
// and half-float activations, and the time its passes take by kind.
#pragma once

#include "bench/bench_options.h"

namespace qvbench {

// Returns 0, or the exit status 2 after a message on stderr.
int RunNetwork(const Options& opt);

}  // namespace qvbench
