// One run of qv-live: the input, the plug-in driven as qv-render drives it (same host
// library, the context-state contract checked after every call), a window showing the output
// with the control panel, and the outputs asked for (snapshot, screenshot, recording), which
// appear under their names only when the run ends well or its input stopped mid-run (what was
// made is kept), never after a failure or Ctrl-C.
#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "host/pass_times.h"
#include "tools/live/live_options.h"
#include "tools/render/render_session.h"

namespace qvhost {

struct LiveCallbacks {
    std::function<void(const std::string&)> log;
    const volatile std::sig_atomic_t* cancel = nullptr;  // non-zero: stop, write nothing
    // The latest per-stage report of the plug-in, when there is one.
    std::function<bool(PassTimes*)> stageTimes;
};

RenderStatus RunLive(const LiveOptions& options, const LiveCallbacks& callbacks, std::string* error);

}  // namespace qvhost
