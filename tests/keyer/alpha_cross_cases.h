// The control settings Quor Alpha's Windows build (under Wine) and Linux build both run, for
// their frames to be compared. Every case frames the whole picture, so no case depends on when
// the key's box comes back from the GPU, which differs between the two drivers' schedules.
#pragma once

#include <vector>

#include "tools/crosscheck/cross_check.h"

namespace qvtest {

inline const std::vector<qvcrosscheck::CrossCheckCase>& AlphaCrossCheckCases() {
    static const std::vector<qvcrosscheck::CrossCheckCase> cases = {
        {"alpha-cut-out", {{"Framing", "Whole Picture"}}},
        {"alpha-matte", {{"Framing", "Whole Picture"}, {"Output", "Matte"}}},
        {"alpha-check", {{"Framing", "Whole Picture"}, {"Output", "Check"}}},
        {"alpha-grown-inverted", {{"Framing", "Whole Picture"}, {"Grow", "20"}, {"Invert", "1"}}},
    };
    return cases;
}

}  // namespace qvtest
