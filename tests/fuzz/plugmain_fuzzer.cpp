// libFuzzer entry points: every input is a sequence of plugMain calls (fuzz_driver.h) run
// against the built plug-in in a headless context; a broken host contract, a GL error left
// behind or a leaked GL object aborts, which libFuzzer records as a crash. Address and
// undefined-behaviour sanitizers catch the rest.
//
// Environment: QV_FUZZ_PLUGIN overrides the plug-in path; QV_FUZZ_NOOP=1 uses Mesa's no-op
// driver with viewports up to 16384 instead of llvmpipe with viewports cut to 256.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/fuzz_environment.h"

namespace {
qvfuzz::Driver* g_driver = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const qvfuzz::DriverOptions options = qvfuzz::OptionsFromEnvironment(QV_PLUGIN_PATH);
    g_driver = new qvfuzz::Driver;  // lives until exit
    std::string error;
    if (!g_driver->Setup(options, &error)) {
        std::fprintf(stderr, "plugmain_fuzzer: set-up failed: %s\n", error.c_str());
        std::exit(2);
    }
    // libFuzzer counts inputs; the figure that matters is the plugMain calls they made.
    std::atexit([] {
        std::fprintf(stderr, "plugmain_fuzzer: %llu plugMain calls\n",
                     static_cast<unsigned long long>(g_driver->Calls()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string finding = g_driver->Run(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "plugmain_fuzzer: finding after %llu plugMain calls in all:\n%s\n",
                     static_cast<unsigned long long>(g_driver->Calls()), finding.c_str());
        std::abort();
    }
    return 0;
}
