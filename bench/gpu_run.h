// The GPU run: for each size, interleaved rounds of the plug-in's frame in every scenario, a
// bare texture copy and the one-pass thermal shader, each followed by glFinish; GL objects
// counted around the timed frames; then one contract-checked frame per scenario.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "testhost/gl_census.h"

namespace qvbench {

struct GpuFigures {
    Size size{};
    std::vector<std::vector<double>> scenes;  // seconds per frame, one list per Scenarios(opt)
    std::vector<double> copy, thermal;
    double initSeconds = 0;              // first scenario: instantiate, controls, first frame (glFinish)
    std::vector<double> warmupFrames;    // the two frames after it
    size_t contractViolations = 0;
    double coverage = 0;  // fraction of output pixels with alpha > 0, least of the scenarios
    qvtesthost::GLObjectChange census;
};

// Returns 0, or the exit status 2 after a message on stderr. `renderer` gets the context's
// description.
int RunGpu(const Options& opt, std::vector<GpuFigures>* figures, std::string* renderer);

}  // namespace qvbench
