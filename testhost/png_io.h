// PNG files in and out through libpng. Files hold RGBA8 with straight alpha, top row first.
#pragma once

#include <string>

#include "host/image.h"

namespace qvtesthost {

using namespace qvhost;

// Reads any PNG (palette, grey, RGB, with or without alpha, 8 or 16 bits) as RGBA8,
// straight alpha, top-left origin. No gamma conversion is applied.
bool ReadPng(const std::string& path, Image* image, std::string* error);

// Writes `image` (any convention: converted to straight alpha, top row first) as an RGBA8
// PNG. The parent directory must exist.
bool WritePng(const std::string& path, const Image& image, std::string* error);

}  // namespace qvtesthost
