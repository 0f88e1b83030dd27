/*
 * Runs the three start steps in order and stops at the first that fails, leaving the later objects
 * untouched, so callers can return its status as it is.
 */
#include "bench/plugin_setup.h"

#include "bench/bench_fail.h"

namespace qvbench {

int SetUpPlugin(const std::string& plugin, const std::string& run, qvhost::HeadlessGL& gl, qvhost::PluginHost& host,
                DirectEntry& entry) {
    std::string error;
    if (gl.CreateAndMakeCurrent(&error) < 0)
        return Fail("no OpenGL context" + (run.empty() ? "" : " (" + run + ")") + ": " + error);
    if (!host.Load(plugin, &error)) return Fail(error);
    if (!entry.Open(plugin)) return Fail("plugMain not found in " + plugin);
    return 0;
}

}  // namespace qvbench
