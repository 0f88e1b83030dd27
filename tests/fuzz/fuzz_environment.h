// Environment shared by the fuzzer and the corpus replay, so that an input behaves the same
// in both: Mesa's no-op driver unless QV_FUZZ_RENDER=1, the plug-in from QV_FUZZ_PLUGIN or
// the one built in this tree.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_driver.h"

namespace qvfuzz {

inline DriverOptions OptionsFromEnvironment(const char* builtPlugin) {
    DriverOptions options;
    const char* render = std::getenv("QV_FUZZ_RENDER");
    options.bigViewports = !(render && std::string(render) == "1");
    if (options.bigViewports)
        setenv("GALLIUM_NOOP", "1", 1);  // read when the EGL display opens, in Setup
    const char* plugin = std::getenv("QV_FUZZ_PLUGIN");
    options.pluginPath = plugin && *plugin ? plugin : builtPlugin;
    return options;
}

}  // namespace qvfuzz
