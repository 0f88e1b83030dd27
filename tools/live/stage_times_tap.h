// The plug-in's per-stage GPU times as a host can have them: the plug-in reports them only as
// a line on standard error every 30 render calls (FX_PASS_TIMES). While the tap is on, the C
// library's `stderr` stream is one that keeps the latest report and writes everything else on
// to file descriptor 2 at once, inside the call that printed it, so what is printed just
// before a crash is on the terminal. Writes straight to descriptor 2 (a sanitizer's report)
// do not pass through it at all.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "testhost/pass_times.h"

namespace qvlive {

using namespace qvtesthost;

class StageTimesTap {
public:
    StageTimesTap() = default;
    ~StageTimesTap() { Stop(); }
    StageTimesTap(const StageTimesTap&) = delete;
    StageTimesTap& operator=(const StageTimesTap&) = delete;

    bool Start();  // false (and standard error left alone) when the stream cannot be made
    void Stop();   // `stderr` back as it was

    // The latest report; false before the first one.
    bool Latest(PassTimes* ms) const;

private:
    static ssize_t OnWrite(void* self, const char* data, size_t size);
    void Take(const char* data, size_t size);

    FILE* saved_ = nullptr;
    FILE* stream_ = nullptr;
    mutable std::mutex mutex_;
    std::string pending_;  // the start of a line that may be a report, until its end
    PassTimes latest_{};
    bool have_ = false;
};

}  // namespace qvlive
