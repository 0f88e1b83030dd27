// The filter as the frei0r fuzzer and its corpus replay load it: QV_FUZZ_FILTER or the one
// built here, through its entry points (f0r_update2 as well), initialised once and kept until
// exit (the leak check at exit must still know which library allocated what).
#pragma once

#include <cstdlib>
#include <string>

#include "host/shared_library.h"
#include "tests/fuzz/frei0r_driver.h"

namespace qvfuzz {

// Null, with the reason in *error, when the filter cannot be loaded or initialised.
inline Frei0rDriver* LoadFrei0rDriver(const char* builtFilter, std::string* error) {
    const char* chosen = std::getenv("QV_FUZZ_FILTER");
    const std::string path = chosen && *chosen ? chosen : builtFilter;
    const qvfrei0r::Frei0rApi api = qvfrei0r::LoadFrei0r(path, error);
    if (!api.ready) return nullptr;
    auto update2 = reinterpret_cast<decltype(&f0r_update2)>(
        qvhost::SharedLibrarySymbol(qvhost::OpenSharedLibrary(path, error), "f0r_update2"));
    return new Frei0rDriver(api, update2);
}

}  // namespace qvfuzz
