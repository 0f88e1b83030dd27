// libFuzzer entry points over the frei0r filter: every input is a sequence of frei0r calls
// (frei0r_driver.h) on the sanitized quor_vantor.so; a failed check aborts, which libFuzzer
// records as a crash. Address and undefined-behaviour sanitizers and the leak check catch the
// rest. QV_FUZZ_FILTER overrides the filter's path.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/frei0r_environment.h"

namespace {
qvfuzz::Frei0rDriver* g_driver = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::string error;
    g_driver = qvfuzz::LoadFrei0rDriver(QV_FREI0R_PATH, &error);
    if (g_driver == nullptr) {
        std::fprintf(stderr, "frei0r_fuzzer: cannot load the filter: %s\n", error.c_str());
        std::exit(2);
    }
    std::atexit([] {
        std::fprintf(stderr, "frei0r_fuzzer: %llu frei0r calls\n", static_cast<unsigned long long>(g_driver->Calls()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string finding = g_driver->Run(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "frei0r_fuzzer: finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
