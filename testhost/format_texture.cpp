/*
 * Builds input pictures as float RGBA texels on the CPU and hands them to Allocate as GL_FLOAT
 * data with the wanted internal format. BreakTexels does the reverse trip for an existing texture:
 * it reads the texels back, damages the visible ones and uploads them again. Both index texels by
 * visible width, so pictures of equal size break at the same places.
 */
#include "testhost/format_texture.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "host/gl_textures.h"

namespace qvtesthost {
namespace {

// The NonFinite pattern at texel i (y * width + x) of the visible picture.
void BreakTexel(float* p, int i) {
    const float inf = std::numeric_limits<float>::infinity();
    // The four channel offsets differ, so no write replaces another: texel 0 gets all four values,
    // and texel 15 gets NaN in channel 3 and +inf in channel 0. 6.0e4 stays below the half-float
    // maximum of 65504, so it remains finite in GL_RGBA16F.
    if (i % 3 == 0) p[i % 4] = std::numeric_limits<float>::quiet_NaN();
    if (i % 5 == 0) p[(i + 1) % 4] = inf;
    if (i % 7 == 0) p[(i + 2) % 4] = -inf;
    if (i % 11 == 0) p[(i + 3) % 4] = 6.0e4f;
}

}  // namespace

const std::vector<InputFormat>& InputFormats() {
    static const std::vector<InputFormat> formats = {
        {"GL_RGBA8", GL_RGBA8, false},
        {"GL_SRGB8_ALPHA8", GL_SRGB8_ALPHA8, false},
        {"GL_RGBA16F", GL_RGBA16F, true},
        {"GL_RGBA32F", GL_RGBA32F, true},
        {"GL_RGB8", GL_RGB8, false},
    };
    return formats;
}

FormatTexture FormatTexture::Create(const InputFormat& format, int width, int height, int hardwareWidth,
                                    int hardwareHeight, TexelPattern pattern) {
    FormatTexture t;
    if (width <= 0 || height <= 0) return t;
    const int hw = std::max(hardwareWidth, width);
    const int hh = std::max(hardwareHeight, height);

    std::vector<float> texels(static_cast<size_t>(hw) * hh * 4);
    for (int y = 0; y < hh; ++y) {
        for (int x = 0; x < hw; ++x) {
            float* p = &texels[(static_cast<size_t>(y) * hw + x) * 4];
            if (x >= width || y >= height) {
                p[0] = 1.0f, p[1] = 0.0f, p[2] = 1.0f, p[3] = 1.0f;
                continue;
            }
            // An odd middle column counts as left: width 5 gives alpha 1 in columns 0 to 2 and 0.5
            // in 3 and 4.
            const float a = x < (width + 1) / 2 ? 1.0f : 0.5f;
            p[0] = a * (width > 1 ? static_cast<float>(x) / (width - 1) : 0.5f);
            p[1] = a * (height > 1 ? static_cast<float>(y) / (height - 1) : 0.5f);
            p[2] = a * 0.5f;
            p[3] = a;
            if (pattern == TexelPattern::NonFinite)
                BreakTexel(p, y * width + x);
        }
    }
    t.Allocate(format.internalFormat, GL_FLOAT, texels.data(), width, height, hw, hh);
    return t;
}

bool BreakTexels(const HostTexture& texture) {
    if (!texture.Valid()) return false;
    const int hw = texture.HardwareWidth(), width = texture.Width(), height = texture.Height();
    std::vector<float> texels(static_cast<size_t>(hw) * texture.HardwareHeight() * 4);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Reads the whole allocation, so rows lie hw texels apart and the padding goes back with the
    // values read.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            BreakTexel(&texels[(static_cast<size_t>(y) * hw + x) * 4], y * width + x);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, hw, texture.HardwareHeight(), GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace qvtesthost
