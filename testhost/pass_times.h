// The plug-in's pass-timing report, as a host reads it: with FX_PASS_TIMES set when the
// plug-in loads, every 30 render calls it writes one line to standard error,
//     passes ms: stab 0.000 fields 0.412 hist 0.000 pre 0.000 state 0.000 main 2.310 blit 0.000 debris 0.000
// the average GPU milliseconds per frame of each pipeline stage.
#pragma once

#include <array>
#include <string>

namespace qvtesthost {

constexpr int kPassStageCount = 8;
extern const char* const kPassStageNames[kPassStageCount];  // "stab", "fields", ... as in the line

using PassTimes = std::array<double, kPassStageCount>;

// The figures of one report line; false for any other line.
bool ParsePassTimesLine(const std::string& line, PassTimes* ms);

}  // namespace qvtesthost
