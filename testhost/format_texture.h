// Input textures in the formats hosts really hand over (8-bit, sRGB, half and full float,
// RGB without alpha), with the picture in the bottom-left visible part of a possibly larger
// allocation. Float formats can carry NaN and infinite texels, as a broken upstream effect
// or a decoder may leave them. Move-only; destroy while the context that made it is current.
#pragma once

#include <vector>

#include "host/gl_textures.h"
#include "platform/ffgl.h"

namespace qvtesthost {

using namespace qvhost;

struct InputFormat {
    const char* name;         // "GL_RGBA16F" etc.
    unsigned internalFormat;  // GL enum
    bool isFloat;             // can hold values outside 0..1, NaN and infinity
};

// GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA16F, GL_RGBA32F, GL_RGB8.
const std::vector<InputFormat>& InputFormats();

enum class TexelPattern {
    Ramp,       // premultiplied colour ramps, alpha 1 on the left half, 0.5 on the right
    NonFinite,  // the ramp with NaN, +inf and -inf in some texels (every 3rd, 5th, 7th) and
                // a few values far outside 0..1; only meaningful for float formats
};

class FormatTexture : public HostTexture {
public:
    // width x height visible inside hardwareWidth x hardwareHeight (0 = the visible size;
    // never less). Padding texels are opaque magenta so that reading them shows. Leaves
    // unit 0 active and nothing bound. Empty (Valid() false) on failure.
    static FormatTexture Create(const InputFormat& format, int width, int height, int hardwareWidth = 0,
                                int hardwareHeight = 0, TexelPattern pattern = TexelPattern::Ramp);
};

// Turns `texture` (a float format) into a frame from a broken effect upstream: texels of its
// visible picture get NaN, infinities and far-out values in the NonFinite pattern, the rest
// stays. False when GL fails. Leaves unit 0 active and nothing bound.
bool BreakTexels(const HostTexture& texture);

}  // namespace qvtesthost
