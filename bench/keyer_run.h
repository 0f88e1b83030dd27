// qv-bench --keyer: Quor Alpha's frame against Quor Vantor's default frame of the same picture in
// the same run (the animated sample walking, and standing still, at 1920 x 1080), its GPU time by
// stage (FX_PASS_TIMES, a child run) and its CPU time per frame under the no-op driver
// (GALLIUM_NOOP=1, a child run).
#pragma once

#include "bench/bench_options.h"

namespace qvbench {

int RunKeyer(const Options& opt);
// The children: "stages" prints the keyer's stage lines to standard error, "noop" prints
// "cpu ms per frame: alpha A vantor V" to standard output.
int RunKeyerChild(const Options& opt);

}  // namespace qvbench
