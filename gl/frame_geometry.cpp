/*
 * Derives the analysis field height, render scale and render sides from the output size. The
 * functions hold no state and share RoundHalfAway, which turns odd input into a defined integer
 * before a minimum applies.
 */
#include "gl/frame_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace frame_geometry {

int RoundHalfAway(double value) {
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);  // std::round rounds halves away from zero
    // Clamping happens in double, which holds both int limits exactly, so the cast stays in range.
    return static_cast<int>(std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int FieldHeight(uint32_t viewportWidth, uint32_t viewportHeight) {
    const double w = std::max<uint32_t>(1, viewportWidth);
    const double h = std::max<uint32_t>(1, viewportHeight);
    return std::max(kMinSide, RoundHalfAway(kFieldWidth * h / w));
}

float ChooseRenderScale(float renderScaleOption, int width, int height) {
    switch (RoundHalfAway(renderScaleOption)) {
    case 1:
        return 1.0f;
    case 2:
        return 0.75f;
    case 3:
        return 0.5f;
    default: {
        const double pixels = static_cast<double>(width) * static_cast<double>(height);
        if (pixels > 1.0) {
            // For 5120 x 2880, s is sqrt(0.5625) = 0.75, giving 3840 x 2160; a result of 0.92 or
            // more keeps full size.
            const double s = std::sqrt(8294400.0 / pixels);
            if (s < 0.92)
                return static_cast<float>(s);
        }
        return 1.0f;
    }
    }
}

int RenderSide(int side, float scale) {
    const float product = static_cast<float>(side) * scale;
    return std::max(kMinSide, RoundHalfAway(product));
}

}  // namespace frame_geometry
