// The mask-field passes against a CPU reference: keying in alpha, luma-key and full-frame modes,
// the separable blur, reads confined to the visible part of a padded input, the temporal smoother
// (in the vertical blur's pass) with its warm-up, both outputs of the downsample that also measures
// motion, and no NaN that outlives the float texels that carried it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/analysis_controls.h"
#include "analysis/mask_field.h"
#include "tests/gl/analysis_support.h"

namespace {

using qvtest::FloatPicture;
using qvtest::Rgba;

constexpr int kFieldW = 24;
constexpr int kFieldH = 12;

// What the keyed downsample gives for one input texel (premultiplied) in a mode.
Rgba KeyTexel(Rgba c, int mode, float lumaKey) {
    float s[3] = {0, 0, 0};
    if (c[3] > 1e-4f)
        for (int i = 0; i < 3; ++i)
            s[i] = c[i] / c[3];
    const float y = 0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2];
    float mm = c[3];
    if (mode == 1) {
        const float t = std::clamp((y - (lumaKey - 0.04f)) / 0.08f, 0.0f, 1.0f);
        mm = t * t * (3 - 2 * t) * (c[3] >= 1e-4f ? 1.0f : 0.0f);
    } else if (mode == 2) {
        mm = 1.0f;
    }
    return {mm, 0, 0, y * c[3]};
}

// Downsample (the input is exactly twice the field size, so each tap is one texel) and both blur
// passes with clamped borders.
FloatPicture ReferenceField(const FloatPicture& input, int mode, float lumaKey) {
    FloatPicture down(kFieldW, kFieldH);
    for (int y = 0; y < kFieldH; ++y)
        for (int x = 0; x < kFieldW; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const Rgba t = KeyTexel(input.At(2 * x + (k & 1), 2 * y + (k >> 1)), mode, lumaKey);
                sum[0] += t[0] / 4;
                sum[3] += t[3] / 4;
            }
            down.Set(x, y, sum);
        }
    auto blur = [](const FloatPicture& src, bool horizontal, int readSmall, int readLarge) {
        FloatPicture out(src.width, src.height);
        auto at = [&](int x, int y, int dx, int channel) {
            const int sx = horizontal ? std::clamp(x + dx, 0, src.width - 1) : x;
            const int sy = horizontal ? y : std::clamp(y + dx, 0, src.height - 1);
            return src.At(sx, sy)[channel];
        };
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x) {
                double small = 0, smallWeight = 0, large = 0, largeWeight = 0;
                for (int i = -4; i <= 4; ++i) {
                    const double w = std::exp(-i * i / 8.0);
                    small += w * at(x, y, i, readSmall);
                    smallWeight += w;
                }
                for (int i = -7; i <= 7; ++i) {
                    const double w = std::exp(-i * i / 32.0);
                    large += w * at(x, y, 3 * i, readLarge);
                    largeWeight += w;
                }
                const Rgba c = src.At(x, y);
                out.Set(x, y, {c[0], float(small / smallWeight), float(large / largeWeight), c[3]});
            }
        return out;
    };
    return blur(blur(down, true, 0, 0), false, 1, 2);
}

// A performer-like test input: an opaque block with a shaded colour ramp and a soft alpha edge,
// its centre `shift` input texels to the right.
FloatPicture BlockPicture(float shift = 0.0f) {
    return FloatPicture::Make(2 * kFieldW, 2 * kFieldH, [shift](int x, int y) -> Rgba {
        const float alpha =
            std::clamp((14.0f - std::abs(x - 20.0f - shift)) / 4.0f, 0.0f, 1.0f) * (y < 20 ? 1.0f : 0.3f);
        const float r = x / 48.0f, g = y / 24.0f, b = 0.5f;
        return {r * alpha, g * alpha, b * alpha, alpha};
    });
}

void ExpectFieldNear(const FloatPicture& actual, const FloatPicture& expected, float tolerance, const char* what) {
    ASSERT_EQ(actual.width, expected.width);
    int reported = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const float a = actual.At(x, y)[c], e = expected.At(x, y)[c];
                if (!(std::abs(a - e) <= tolerance) && reported++ < 5)
                    ADD_FAILURE() << what << ": texel " << x << "," << y << " channel " << c << " is " << a
                                  << ", expected " << e;
            }
}

class MaskFieldPasses : public qvtest::AnalysisPassTest {
protected:
    void SetUp() override {
        AnalysisPassTest::SetUp();
        ASSERT_TRUE(fields_.Ensure(kFieldW, kFieldH, true, true, true, Viewport{}));
    }
    // One frame of the four passes; returns the published field.
    FloatPicture Run(GLuint input, MaskFieldSettings settings, float maxU = 1.0f, float maxV = 1.0f) {
        RunMaskFieldPasses(programs_, fields_, Frame(input, kFieldW, kFieldH, maxU, maxV), settings);
        ExpectHostState("the mask-field passes");
        return qvtest::ReadTarget(fields_.fieldHist.Current());
    }
};

TEST_F(MaskFieldPasses, KeyingModesMatchTheReference) {
    struct Case {
        const char* name;
        float grey, alpha;  // straight grey level (its own luma) and coverage
        int mode;
        float lumaKey;
        float mask;  // expected r (and, for a uniform picture, g and b)
    };
    const Case cases[] = {
        {"alpha mode takes coverage", 0.7f, 0.6f, 0, 0.12f, 0.6f},
        {"alpha mode, transparent", 0.9f, 0.0f, 0, 0.12f, 0.0f},
        {"luma key below 0.08", 0.07f, 1.0f, 1, 0.12f, 0.0f},
        {"luma key at the threshold", 0.12f, 1.0f, 1, 0.12f, 0.5f},
        {"luma key above 0.16", 0.17f, 1.0f, 1, 0.12f, 1.0f},
        {"luma key ignores colour without alpha", 1.0f, 0.00005f, 1, 0.12f, 0.0f},
        {"full frame keys everything", 0.3f, 0.0f, 2, 0.12f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float p = c.grey * c.alpha;
        qvtest::FloatTexture input(FloatPicture(2 * kFieldW, 2 * kFieldH, {p, p, p, c.alpha}));
        fields_.fieldWarm = 2;
        const FloatPicture field = Run(input.Name(), {float(c.mode), c.lumaKey, 1.0f});
        const float luma = c.alpha > 1e-4f ? c.grey * c.alpha : 0.0f;
        ExpectFieldNear(field, FloatPicture(kFieldW, kFieldH, {c.mask, c.mask, c.mask, luma}), 2e-3f, c.name);
    }
}

TEST_F(MaskFieldPasses, DownsampleAndBlurMatchTheReference) {
    const FloatPicture picture = BlockPicture();
    qvtest::FloatTexture input(picture);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        fields_.fieldWarm = 2;
        const FloatPicture field = Run(input.Name(), {float(mode), 0.3f, 1.0f});
        ExpectFieldNear(field, ReferenceField(picture, mode, 0.3f), 3e-3f, "field");
    }
}

TEST_F(MaskFieldPasses, PaddedInputIsReadOnlyInsideItsVisiblePart) {
    const FloatPicture picture = BlockPicture();
    // The same picture in the corner of a larger allocation whose padding is opaque white.
    FloatPicture padded(2 * kFieldW + 13, 2 * kFieldH + 7, {1, 1, 1, 1});
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            padded.Set(x, y, picture.At(x, y));
    qvtest::FloatTexture input(padded);
    const FloatPicture field = Run(input.Name(), {0.0f, 0.12f, 1.0f}, float(picture.width) / float(padded.width),
                                   float(picture.height) / float(padded.height));
    ExpectFieldNear(field, ReferenceField(picture, 0, 0.12f), 3e-3f, "padded");
}

TEST_F(MaskFieldPasses, SmootherFollowsSmallChangesSlowlyAndLargeOnesAtOnce) {
    const float amin = EdgeSmoothFloor(0.8f, 1.0f / 60.0f);
    ASSERT_NEAR(amin, 0.28f, 1e-6f);
    // Uniform black pictures: every channel but the luma follows the coverage.
    auto frame = [&](float alpha) {
        qvtest::FloatTexture input(FloatPicture(2 * kFieldW, 2 * kFieldH, {0, 0, 0, alpha}));
        return Run(input.Name(), {0.0f, 0.12f, amin}).At(5, 5)[0];
    };
    // The first two frames after creation publish the field unsmoothed.
    EXPECT_NEAR(frame(0.2f), 0.2f, 1e-3f);
    EXPECT_NEAR(frame(0.9f), 0.9f, 1e-3f);
    // A change below 0.06 is closed by amin per frame...
    EXPECT_NEAR(frame(0.93f), 0.9f + 0.03f * amin, 2e-3f);
    // ...one of 0.35 or more passes at once.
    EXPECT_NEAR(frame(0.4f), 0.4f, 2e-3f);
    // Edge_Smooth 0 makes the smoother transparent.
    EXPECT_EQ(EdgeSmoothFloor(0.0f, 1.0f / 60.0f), 1.0f);
    EXPECT_NEAR(Run(qvtest::FloatTexture(FloatPicture(2 * kFieldW, 2 * kFieldH, {0, 0, 0, 0.43f})).Name(),
                    {0.0f, 0.12f, 1.0f})
                    .At(3, 3)[0],
                0.43f, 1e-3f);
}

// The smoother runs in the pass of the vertical blur: while the performer moves, every texel of
// every channel follows the smoothing of the blurred fields, and the two warm-up frames publish
// the blurred field itself.
TEST_F(MaskFieldPasses, SmootherMixesEachBlurredFieldIntoTheHistory) {
    const float amin = EdgeSmoothFloor(0.8f, 1.0f / 60.0f);
    fields_.fieldWarm = 2;
    FloatPicture expected(kFieldW, kFieldH);
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const FloatPicture picture = BlockPicture(3.0f * float(frame));
        qvtest::FloatTexture input(picture);
        const FloatPicture blurred = ReferenceField(picture, 0, 0.12f);
        if (frame < 2) {
            expected = blurred;
        } else {
            for (int y = 0; y < kFieldH; ++y)
                for (int x = 0; x < kFieldW; ++x) {
                    Rgba h = expected.At(x, y);
                    const Rgba c = blurred.At(x, y);
                    for (int i = 0; i < 4; ++i) {
                        const float t = std::clamp((std::abs(c[i] - h[i]) - 0.06f) / 0.29f, 0.0f, 1.0f);
                        const float a = std::clamp(amin + t * t * (3 - 2 * t), 0.0f, 1.0f);
                        h[i] += (c[i] - h[i]) * a;
                    }
                    expected.Set(x, y, h);
                }
        }
        ExpectFieldNear(Run(input.Name(), {0.0f, 0.12f, amin}), expected, 4e-3f, "smoothed");
    }
}

// With the motion controls the keyed downsample and the motion pass are one pass with two
// outputs: from a padded, luma-keyed input whose faint texels carry colour without coverage (the
// mask's keyed luminance drops them, the motion's lum( rgb ) does not), the mask field matches the
// downsample's reference and the motion field the motion formula against a given history.
TEST_F(MaskFieldPasses, DownsampleThatMeasuresMotionKeepsBothFormulas) {
    FloatPicture picture = BlockPicture();
    for (int y = 0; y < picture.height; y += 3)
        picture.Set(5, y, {0.6f, 0.6f, 0.6f, 0.00005f});
    FloatPicture padded(picture.width + 6, picture.height + 4, {1, 1, 1, 1});
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            padded.Set(x, y, picture.At(x, y));
    qvtest::FloatTexture input(padded);

    // A history with a trail and a stored luminance that vary from texel to texel.
    qvtest::FillTarget(fields_.motionHist.Current(), FloatPicture::Make(kFieldW, kFieldH, [](int x, int y) -> Rgba {
                           return {float((x * 7 + y * 3) % 11) / 10.0f, 0, float((x + 2 * y) % 9) / 8.0f, 1};
                       }));
    const FloatPicture history = qvtest::ReadTarget(fields_.motionHist.Current());  // as stored
    fields_.motionWarm = 0;
    fields_.fieldWarm = 2;
    const MotionSettings motion{0.6f, 0.8f};
    RunMaskFieldPasses(programs_, fields_,
                       Frame(input.Name(), kFieldW, kFieldH, float(picture.width) / float(padded.width),
                             float(picture.height) / float(padded.height)),
                       {1.0f, 0.3f, 1.0f}, &motion);
    ExpectHostState("the mask-field passes with motion");
    ExpectFieldNear(qvtest::ReadTarget(fields_.fieldHist.Current()), ReferenceField(picture, 1, 0.3f), 3e-3f,
                    "mask field");

    auto trail = [&](int x, int y) {
        return history.At(std::clamp(x, 0, kFieldW - 1), std::clamp(y, 0, kFieldH - 1))[0];
    };
    FloatPicture expected(kFieldW, kFieldH);
    const float thr = 0.14f + (0.012f - 0.14f) * motion.sens;
    for (int y = 0; y < kFieldH; ++y)
        for (int x = 0; x < kFieldW; ++x) {
            float luma = 0;
            for (int k = 0; k < 4; ++k) {
                const Rgba c = picture.At(2 * x + (k & 1), 2 * y + (k >> 1));
                luma += (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) / 4;
            }
            const float t =
                std::clamp((std::abs(luma - history.At(x, y)[2]) - thr) / (thr * 1.5f + 0.02f), 0.0f, 1.0f);
            const float raw = t * t * (3 - 2 * t);
            const float nb = 0.25f * (trail(x + 1, y) + trail(x - 1, y) + trail(x, y + 1) + trail(x, y - 1));
            expected.Set(x, y, {std::max(raw, (trail(x, y) + nb) * 0.5f * motion.decay), raw, luma, 1});
        }
    ExpectFieldNear(qvtest::ReadTarget(fields_.motionHist.Current()), expected, 3e-3f, "motion field");
}

TEST_F(MaskFieldPasses, NonFiniteTexelsNeverPoisonTheHistory) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (GLenum format : {GLenum(GL_RGBA32F), GLenum(GL_RGBA16F)}) {
        SCOPED_TRACE(format == GL_RGBA32F ? "RGBA32F" : "RGBA16F");
        fields_.fieldWarm = 2;
        FloatPicture bad = BlockPicture();
        bad.Set(3, 3, {nan, 0, 0, nan});
        bad.Set(20, 10, {inf, inf, inf, inf});
        bad.Set(30, 12, {-inf, 1, 1, 1});
        bad.Set(31, 12, {1e30f, 1e30f, 1e30f, 1e30f});  // finite in 32 bits, infinite in 16
        qvtest::FloatTexture input(bad, format);
        const float amin = EdgeSmoothFloor(0.8f, 1.0f / 60.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(qvtest::AllFinite(Run(input.Name(), {0.0f, 0.12f, amin})));
        input.Upload(BlockPicture());
        FloatPicture field(1, 1);
        for (int i = 0; i < 30; ++i)
            field = Run(input.Name(), {0.0f, 0.12f, amin});
        EXPECT_TRUE(qvtest::AllFinite(field));
        ExpectFieldNear(field, ReferenceField(BlockPicture(), 0, 0.12f), 5e-3f, "recovered");
    }
}

}  // namespace
