// Sizes and time steps of the effect memory: echo slots, pre-pass target, state targets.
#pragma once

namespace memory_geometry {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
    bool operator!=(const Size& other) const { return !(*this == other); }
};

constexpr int kMinSide = 8;
constexpr double kMaxMemoryTexels = 2073600.0;  // 1920 x 1080
constexpr double kMinPreBudget = 4096.0;

// Echo slots and state targets: viewport x scale, rounded, at least 8 per side, scaled down
// (keeping the aspect) to about 1920 x 1080 worth of texels.
Size MemoryTargetSize(int viewportWidth, int viewportHeight, float scale);

// Pre-pass target for a render size: preScale of it, but at least 720 lines for large renders
// and full size for renders of 720 lines or less, within the texel budget (at least 4096).
// A fixed width above 0 overrides everything.
Size PreTargetSize(int renderWidth, int renderHeight, float preScale, double maxPixels, Size fixedSize);

// Time step of a state frame from the seconds since the previous one: 1/240 .. 1/15.
float StateStep(double elapsedSeconds);

// The time step after a reset.
constexpr float kResetStateStep = 1.0f / 60.0f;

}  // namespace memory_geometry
