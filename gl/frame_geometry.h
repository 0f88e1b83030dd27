// Sizes a frame is drawn at: analysis field, render scale and render size.
#pragma once

#include <cstdint>

namespace frame_geometry {

constexpr int kFieldWidth = 480;
constexpr int kMinSide = 16;
constexpr double kBigOutputPixels = 4000000.0;

// Nearest integer, halves away from zero; non-finite or out-of-range values give 0 or the
// nearest representable bound instead of undefined behaviour.
int RoundHalfAway(double value);

// 480 x max(1, H) / max(1, W), rounded, at least 16.
int FieldHeight(uint32_t viewportWidth, uint32_t viewportHeight);

// Render_Scale option value: 1 "Full", 2 "75%", 3 "50%", anything else "Auto", which keeps
// full size up to about 9.8 million pixels and above that renders about 3840 x 2160 worth.
float ChooseRenderScale(float renderScaleOption, int width, int height);

// width x scale in single precision, rounded, at least 16.
int RenderSide(int side, float scale);

}  // namespace frame_geometry
