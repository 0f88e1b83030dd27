// The per-stage run: this program again as a child process with FX_PASS_TIMES set, so that the
// plug-in times its eight pipeline stages with GPU elapsed-time queries and prints their
// averages every 30 frames; the child renders the default frame at each size and marks where
// a size begins, and the parent reads the plug-in's lines back.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "bench/bench_options.h"
#include "testhost/pass_times.h"

namespace qvbench {

constexpr int kStageCount = qvtesthost::kPassStageCount;

struct StageFigures {
    Size size{};
    size_t scene = 0;  // index into Scenarios(opt)
    qvtesthost::PassTimes ms{};  // average GPU milliseconds per frame
    double Total() const;
};

// The sizes of the per-stage run: 1280x720, 1920x1080 and 3840x2160 (--quick: 1920x1080).
std::vector<Size> StageSizes(const Options& opt);

// The child's side (--stages-child); returns its exit status.
int RunStagesChild(const Options& opt);

// Runs the child and collects its figures; returns 0, or 2 after a message on stderr.
int RunStages(const Options& opt, std::vector<StageFigures>* figures);

}  // namespace qvbench
