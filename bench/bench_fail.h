// The bench's error message and exit status.
#pragma once

#include <cstdio>
#include <string>

namespace qvbench {

// Prints "qv-bench: message" to stderr; returns exit status 2.
inline int Fail(const std::string& message) {
    std::fprintf(stderr, "qv-bench: %s\n", message.c_str());
    return 2;
}

}  // namespace qvbench
