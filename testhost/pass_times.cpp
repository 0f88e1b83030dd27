/*
 * Parses one line of stage timings, with the stage names and the format string in the same order.
 */
#include "testhost/pass_times.h"

#include <cstdio>

namespace qvtesthost {

const char* const kPassStageNames[kPassStageCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};

bool ParsePassTimesLine(const std::string& line, PassTimes* ms) {
    PassTimes f{};
    // A line cut after five figures makes sscanf return 5, and *ms stays untouched.
    if (std::sscanf(line.c_str(), "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf",
                    &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]) != kPassStageCount)
        return false;
    *ms = f;
    return true;
}

}  // namespace qvtesthost
