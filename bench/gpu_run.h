// The GPU run: for each size, interleaved rounds of the plug-in's default frame, a bare
// texture copy and the one-pass thermal shader, each followed by glFinish; GL objects
// counted around the timed frames; then one contract-checked frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "host/gl_census.h"

namespace qvbench {

struct GpuFigures {
    Size size{};
    std::vector<double> plugin, copy, thermal;  // seconds per frame
    std::vector<double> plain;  // debris scenario: the same input without debris
    double initSeconds = 0;              // instantiate, controls, first frame (glFinish)
    std::vector<double> warmupFrames;    // the two frames after it
    size_t contractViolations = 0;
    double coverage = 0;  // fraction of output pixels with alpha > 0
    qvhost::GLObjectChange census;
};

// Returns 0, or the exit status 2 after a message on stderr. `renderer` gets the context's
// description.
int RunGpu(const Options& opt, std::vector<GpuFigures>* figures, std::string* renderer);

}  // namespace qvbench
