// What the keyer's controls ask for, in their own units.
#pragma once

#include "keyer/framing.h"

namespace keyer {

enum class KeyerOutput { CutOut = 0, Matte = 1, Check = 2 };

struct KeyerSettings {
    KeyerOutput output = KeyerOutput::CutOut;
    float threshold = 0.5f;    // probability at the middle of the edge, 0..1
    float softness = 0.2f;     // width of the edge in probability, 0..1
    float growPixels = 0.0f;   // pixels of a 1080-line picture; negative shrinks
    float steadiness = 0.5f;   // 0: every frame anew, 1: the most smoothing over time
    Framing framing = Framing::Follow;
    bool invert = false;
};

// The previous key's share in each frame's key for a steadiness (0 at 0, 0.9 at 1).
float KeepShare(float steadiness);
// Grow or shrink radius in texels of the key for a picture of `keyHeight` texels, 1080-line
// pixels in; the sign says grow (positive) or shrink.
int GrowRadius(float growPixels, int keyHeight);

}  // namespace keyer
