// Opt-in GPU time per pipeline stage: with FX_PASS_TIMES set when the module loads, every
// render call wraps its eight stages in elapsed-time queries and every 30 render calls one
// line "passes ms: ..." with the average per stage goes to standard error.
#pragma once

namespace pass_timing {

enum Stage { kStab = 0, kFields, kHist, kPre, kState, kMain, kBlit, kDebris, kStageCount };

// Read once, while the module loads.
extern const bool kEnabled;

void Begin(int stage);
void Report();

}  // namespace pass_timing

// A stage begins (and the previous one ends). Costs one flag test when timing is off.
inline void PassTimerBegin(int stage) {
    if (pass_timing::kEnabled)
        pass_timing::Begin(stage);
}

// End of a render call: the last stage ends, results are added and every 30th call prints.
inline void PassTimerReport() {
    if (pass_timing::kEnabled)
        pass_timing::Report();
}
