// A one-line progress display on standard error: frames done, frames per second and the
// time left, redrawn in place at most ten times a second.
#pragma once

#include <chrono>
#include <cstdio>

namespace qvrender {

class ProgressBar {
public:
    explicit ProgressBar(FILE* out = stderr) : out_(out), start_(Clock::now()) {}
    // `total` < 0 when unknown (no bar, no time left).
    void Update(long done, long total);
    // Ends the line if anything was drawn.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    FILE* out_;
    Clock::time_point start_, lastDraw_{};
    bool drawn_ = false;
};

}  // namespace qvrender
