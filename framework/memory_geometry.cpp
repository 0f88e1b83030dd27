/*
 * Computes sizes for the memory and pre-pass targets and a clamped time step, without keeping
 * state. Both size functions round the scaled sides, raise them to the minimum and then hand them
 * to WithinBudget, which only ever shrinks the texel count towards the budget.
 */
#include "framework/memory_geometry.h"

#include <algorithm>
#include <cmath>

#include "gl/frame_geometry.h"

namespace memory_geometry {
namespace {

int AtLeastMin(int side) {
    return std::max(kMinSide, side);
}

// Shrinks a size whose texel count exceeds the budget to about the budget, keeping the aspect.
Size WithinBudget(Size size, double budget) {
    const double ratio = static_cast<double>(size.width) * static_cast<double>(size.height) / budget;
    if (ratio > 1.0) {
        // The square root spreads the excess over both sides: 3840 x 2160 is 4 times 2073600
        // texels, so the factor 0.5 gives 1920 x 1080. The minimum side can still leave a very
        // thin size above the budget.
        const double factor = 1.0 / std::sqrt(ratio);
        size.width = AtLeastMin(static_cast<int>(size.width * factor));
        size.height = AtLeastMin(static_cast<int>(size.height * factor));
    }
    return size;
}

}  // namespace

Size MemoryTargetSize(int viewportWidth, int viewportHeight, float scale) {
    Size size;
    size.width = AtLeastMin(frame_geometry::RoundHalfAway(static_cast<float>(viewportWidth) * scale));
    size.height = AtLeastMin(frame_geometry::RoundHalfAway(static_cast<float>(viewportHeight) * scale));
    return WithinBudget(size, kMaxMemoryTexels);
}

Size PreTargetSize(int renderWidth, int renderHeight, float preScale, double maxPixels, Size fixedSize) {
    // Only the width is tested, and the fixed size skips both the minimum side and the budget.
    if (fixedSize.width > 0)
        return fixedSize;
    float s = preScale;
    const float rh = static_cast<float>(renderHeight);
    float th = rh * s;
    // s changes together with th so the width keeps the aspect: 1920 x 1080 at 0.5 would have 540
    // lines, so s becomes 2/3 and the target 1280 x 720.
    if (renderHeight > 720 && th < 720.0f) {
        s = 720.0f / rh;
        th = rh * s;
    } else if (renderHeight <= 720 && th < rh) {
        s = 1.0f;
        th = rh;
    }
    Size size;
    size.width = AtLeastMin(frame_geometry::RoundHalfAway(s * static_cast<float>(renderWidth)));
    size.height = AtLeastMin(frame_geometry::RoundHalfAway(th));
    // A NaN budget falls back to the floor as well.
    const double budget = maxPixels > kMinPreBudget ? maxPixels : kMinPreBudget;
    return WithinBudget(size, budget);
}

float StateStep(double elapsedSeconds) {
    const double lowest = 1.0 / 240.0;
    const double highest = 1.0 / 15.0;
    if (!(elapsedSeconds > lowest))  // also NaN
        return static_cast<float>(lowest);
    if (elapsedSeconds > highest)
        return static_cast<float>(highest);
    return static_cast<float>(elapsedSeconds);
}

}  // namespace memory_geometry
