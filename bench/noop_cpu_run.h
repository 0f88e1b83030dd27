// The no-op run: this program again as a child process with GALLIUM_NOOP=1 (Mesa's no-op
// driver: the GL front end runs, the driver does no work), measuring the plug-in's CPU time
// per host frame and counting GL objects around the steady frames. The child prints one
// "noop-result" line per size; the parent reads them back.
#pragma once

#include <vector>

#include "bench/bench_options.h"
#include "testhost/gl_census.h"

namespace qvbench {

struct NoopFigures {
    Size size{};
    // Median seconds per frame, one element per Scenarios(opt).
    std::vector<double> threadCpu, processCpu, wall;
    qvtesthost::GLObjectChange census;
    bool driverNoop = false;  // a clear did not reach memory: the driver really is the no-op one
    bool censusWorks = false;
};

// The child's side (--noop-child); returns its exit status.
int RunNoopChild(const Options& opt);

// Runs the child and collects its figures; returns 0, or 2 after a message on stderr.
int RunNoop(const Options& opt, std::vector<NoopFigures>* figures);

}  // namespace qvbench
