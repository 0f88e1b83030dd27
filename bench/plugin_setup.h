// The start every plug-in run of the bench makes: an OpenGL context made current, the
// plug-in loaded into the test host and its plugMain looked up again for the timed frames.
#pragma once

#include <string>

#include "bench/direct_entry.h"
#include "host/egl_context.h"
#include "host/plugin_host.h"

namespace qvbench {

// 0 when all three are ready, else Fail's status with the reason. `run` names the run in the
// message of a missing context ("no OpenGL context (live run): ..."); empty for none.
int SetUpPlugin(const std::string& plugin, const std::string& run, qvhost::HeadlessGL& gl, qvhost::PluginHost& host,
                DirectEntry& entry);

}  // namespace qvbench
