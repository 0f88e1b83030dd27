// A tiny 5 x 7 pixel font for labels drawn into pictures (frame times on contact sheets):
// digits, a few letters and punctuation; other characters draw as blanks.
#pragma once

#include <string>

#include "host/image.h"

namespace qvmedia {

using namespace qvhost;

// Width and height in pixels of `text` drawn at `scale` (each font pixel scale x scale).
int TextWidth(const std::string& text, int scale);
inline int TextHeight(int scale) { return 7 * scale; }

// Draws `text` with its top-left corner at (x, y) counted from the image's first row, in the
// colour `rgba` written as is (no blending); clipped to the image.
void DrawText(Image* image, int x, int y, const std::string& text, int scale, const uint8_t rgba[4]);

}  // namespace qvmedia
