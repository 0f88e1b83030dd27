/*
 * Builds a test texture in a chosen internal format and describes it as an FFGL texture record.
 * Create computes the texels as floats in memory, uploads them and returns the object that owns
 * the GL name, or a default-constructed one on failure. Creating and deleting the texture need a
 * current GL context.
 */
#include "host/format_texture.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "host/gl_textures.h"

namespace qvhost {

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

FormatTexture& FormatTexture::operator=(FormatTexture&& other) noexcept {
    // Moving onto itself must be skipped, since Destroy would delete the texture to be kept.
    if (this != &other) {
        Destroy();
        std::swap(name_, other.name_);
        width_ = other.width_;
        height_ = other.height_;
        hardwareWidth_ = other.hardwareWidth_;
        hardwareHeight_ = other.hardwareHeight_;
    }
    return *this;
}

FormatTexture FormatTexture::Create(const InputFormat& format, int width, int height, int hardwareWidth,
                                    int hardwareHeight, TexelPattern pattern) {
    FormatTexture t;
    if (width <= 0 || height <= 0) return t;
    // A hardware size below the picture's, 0 included, is raised to it.
    const int hw = std::max(hardwareWidth, width);
    const int hh = std::max(hardwareHeight, height);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    std::vector<float> texels(static_cast<size_t>(hw) * hh * 4);
    for (int y = 0; y < hh; ++y) {
        for (int x = 0; x < hw; ++x) {
            float* p = &texels[(static_cast<size_t>(y) * hw + x) * 4];
            // Padding is opaque magenta; its blue of 1 exceeds the gradient's 0.5 at most, so
            // sampling past the picture shows.
            if (x >= width || y >= height) {
                p[0] = 1.0f, p[1] = 0.0f, p[2] = 1.0f, p[3] = 1.0f;
                continue;
            }
            // Colour is scaled by alpha (premultiplied). At width 5, columns 0 to 2 have alpha 1
            // and columns 3 and 4 have 0.5. A single column or row uses 0.5 to avoid dividing by
            // 0.
            const float a = x < (width + 1) / 2 ? 1.0f : 0.5f;
            p[0] = a * (width > 1 ? static_cast<float>(x) / (width - 1) : 0.5f);
            p[1] = a * (height > 1 ? static_cast<float>(y) / (height - 1) : 0.5f);
            p[2] = a * 0.5f;
            p[3] = a;
            if (pattern == TexelPattern::NonFinite) {
                // The four channel offsets differ, so no value overwrites another: texel 0 gets
                // NaN, inf, -inf and 6.0e4 in order, and texel 15 gets NaN in alpha and inf in
                // red. 6.0e4 is still finite as a half float.
                const int i = y * width + x;
                if (i % 3 == 0) p[i % 4] = nan;
                if (i % 5 == 0) p[(i + 1) % 4] = inf;
                if (i % 7 == 0) p[(i + 2) % 4] = -inf;
                if (i % 11 == 0) p[(i + 3) % 4] = 6.0e4f;
            }
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return t;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internalFormat), hw, hh, 0, GL_RGBA, GL_FLOAT,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // An error pending from before this call also counts as failure.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return t;
    }
    t.name_ = name;
    t.width_ = width;
    t.height_ = height;
    t.hardwareWidth_ = hw;
    t.hardwareHeight_ = hh;
    return t;
}

FFGLTextureStruct FormatTexture::Record() const {
    return TextureRecord(width_, height_, hardwareWidth_, hardwareHeight_, name_);
}

void FormatTexture::Destroy() {
    DeleteTexture(name_);
}

}  // namespace qvhost
