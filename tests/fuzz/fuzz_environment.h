// Environment shared by the fuzzer and the corpus replay, so that an input behaves the same
// in both: llvmpipe with viewports cut to 256 unless QV_FUZZ_NOOP=1 picks Mesa's no-op
// driver with viewports up to 16384; the plug-in from QV_FUZZ_PLUGIN or the one built here.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_driver.h"

namespace qvfuzz {

inline DriverOptions OptionsFromEnvironment(const char* builtPlugin) {
    DriverOptions options;
    const char* noop = std::getenv("QV_FUZZ_NOOP");
    options.bigViewports = noop && std::string(noop) == "1";
    if (options.bigViewports)
        setenv("GALLIUM_NOOP", "1", 1);  // read when the EGL display opens, in Setup
    const char* plugin = std::getenv("QV_FUZZ_PLUGIN");
    options.pluginPath = plugin && *plugin ? plugin : builtPlugin;
    return options;
}

}  // namespace qvfuzz
