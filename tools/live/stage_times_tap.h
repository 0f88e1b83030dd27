// The plug-in's per-stage GPU times as a host can have them: the plug-in reports them only as
// a line on standard error every 30 render calls (FX_PASS_TIMES), so while the tap is on, the
// process's standard error goes through a pipe; a thread keeps the latest report and passes
// every other line on unchanged.
#pragma once

#include <mutex>
#include <thread>

#include "host/pass_times.h"

namespace qvhost {

class StageTimesTap {
public:
    StageTimesTap() = default;
    ~StageTimesTap() { Stop(); }
    StageTimesTap(const StageTimesTap&) = delete;
    StageTimesTap& operator=(const StageTimesTap&) = delete;

    bool Start();  // false (and standard error left alone) when no pipe can be made
    void Stop();   // standard error back as it was, every line passed on

    // The latest report; false before the first one.
    bool Latest(PassTimes* ms) const;

private:
    void Pump();

    int savedErr_ = -1, readEnd_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    PassTimes latest_{};
    bool have_ = false;
};

}  // namespace qvhost
