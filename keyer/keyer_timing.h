// Opt-in GPU time per stage of the keyer: with FX_PASS_TIMES set when the module loads, every
// frame wraps its stages in elapsed-time queries and every 30 frames one line
// "keyer passes ms: ..." with the average per stage goes to standard error.
#pragma once

#include "platform/gl.h"

namespace keyer {

enum KeyerStage { kNetworkStage = 0, kMergeStage, kBoxStage, kEdgesStage, kOutputStage, kKeyerStageCount };

class KeyerStageTimer {
public:
    static bool Enabled();
    // Start of a frame: false when the host times the frame itself (queries do not nest).
    void BeginFrame();
    void Begin(KeyerStage stage);
    // End of a frame: waits for the results, adds them up, prints every 30th frame.
    void EndFrame();
    void Release();

private:
    GLuint names_[kKeyerStageCount] = {};
    bool used_[kKeyerStageCount] = {};
    bool measuring_ = false;
    int open_ = -1;
};

}  // namespace keyer
