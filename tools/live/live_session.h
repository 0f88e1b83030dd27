// One run of qv-live: the input, the plug-in driven as qv-render drives it (same host
// library, the context-state contract checked after every call), a window showing the output
// with the control panel, and the outputs asked for (snapshot, screenshot, recording). A live
// take cannot be made again, so they are kept however the run ends: q, the close button, a
// stop signal, a failure, the input ending, the display lost. The recording is written under
// its own name from the start, in a form that plays up to about its last second even if the
// tool and ffmpeg are killed.
#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "testhost/pass_times.h"
#include "tools/live/live_options.h"
#include "media/render_session.h"

namespace qvlive {

using namespace qvhost;
using namespace qvtesthost;
using namespace qvmedia;

struct LiveCallbacks {
    std::function<void(const std::string&)> log;
    const volatile std::sig_atomic_t* cancel = nullptr;  // non-zero: stop, keeping what was made
    // The latest per-stage report of the plug-in, when there is one.
    std::function<bool(PassTimes*)> stageTimes;
};

RenderStatus RunLive(const LiveOptions& options, const LiveCallbacks& callbacks, std::string* error);

}  // namespace qvlive
