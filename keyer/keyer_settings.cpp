/*
 * Turns the steadiness and grow controls into the numbers the passes use, with non-finite input
 * giving zero.
 */
#include "keyer/keyer_settings.h"

#include <algorithm>
#include <cmath>

namespace keyer {

float KeepShare(float steadiness) {
    if (!std::isfinite(steadiness))
        return 0.0f;
    return 0.9f * std::clamp(steadiness, 0.0f, 1.0f);
}

int GrowRadius(float growPixels, int keyHeight) {
    if (!std::isfinite(growPixels) || keyHeight <= 0)
        return 0;
    // Ten pixels on a 270-texel key give 2.5, which lround takes to 3 (and -10 to -3).
    const float texels = std::clamp(growPixels, -100.0f, 100.0f) * static_cast<float>(keyHeight) / 1080.0f;
    return static_cast<int>(std::lround(texels));
}

}  // namespace keyer
