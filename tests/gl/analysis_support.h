// Fixtures of the analysis pass tests: float pictures uploaded as host textures, targets read back
// as floats, and a GL test that owns a quad and the analysis programs.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "analysis/analysis_fields.h"
#include "analysis/analysis_frame.h"
#include "analysis/analysis_programs.h"
#include "tests/gl/gl_fixture.h"

namespace qvtest {

using Rgba = std::array<float, 4>;

// A premultiplied float picture, bottom row first.
struct FloatPicture {
    int width = 0;
    int height = 0;
    std::vector<float> texels;

    FloatPicture(int w, int h, Rgba fill = {0, 0, 0, 0}) : width(w), height(h), texels(size_t(w) * h * 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, fill);
    }
    Rgba At(int x, int y) const {
        const float* p = &texels[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, Rgba c) {
        float* p = &texels[(size_t(y) * width + x) * 4];
        for (int i = 0; i < 4; ++i)
            p[i] = c[i];
    }
    // Every texel from a function of its position.
    static FloatPicture Make(int w, int h, const std::function<Rgba(int, int)>& texel) {
        FloatPicture picture(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.Set(x, y, texel(x, y));
        return picture;
    }
};

// A GL_RGBA32F texture (linear, clamp to edge) as a float host would hand over.
class FloatTexture {
public:
    explicit FloatTexture(const FloatPicture& picture, GLenum format = GL_RGBA32F) {
        glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexImage2D(GL_TEXTURE_2D, 0, format, picture.width, picture.height, 0, GL_RGBA, GL_FLOAT,
                     picture.texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~FloatTexture() { glDeleteTextures(1, &name_); }
    FloatTexture(const FloatTexture&) = delete;
    FloatTexture& operator=(const FloatTexture&) = delete;
    void Upload(const FloatPicture& picture) {
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT,
                        picture.texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLuint Name() const { return name_; }

private:
    GLuint name_ = 0;
};

// Writes a picture of the target's size into a render target's texture.
inline void FillTarget(const RenderTarget& target, const FloatPicture& picture) {
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT, picture.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

inline FloatPicture ReadTarget(const RenderTarget& target) {
    FloatPicture picture(target.width, target.height);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, picture.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return picture;
}

inline bool AllFinite(const FloatPicture& picture) {
    for (float v : picture.texels)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Owns the quad and the analysis programs for direct calls into the analysis passes.
class AnalysisPassTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(quad_.Create());
        ASSERT_TRUE(programs_.CompileFieldPrograms(true));
        ASSERT_TRUE(programs_.CompileBodyPrograms(true));
    }
    void TearDown() override {
        fields_.Release();
        programs_.Release();
        quad_.Release();
        GLTest::TearDown();
    }

    // Field of width x height fed from `input` (whose visible part is maxUV of its allocation).
    AnalysisFrame Frame(GLuint input, int width, int height, float maxU = 1.0f, float maxV = 1.0f) const {
        return AnalysisFrame{quad_, Viewport{}, input, {maxU, maxV}, {1.0f / float(width), 1.0f / float(height)}};
    }

    FullscreenQuad quad_;
    AnalysisPrograms programs_;
    AnalysisFields fields_;
};

}  // namespace qvtest
