// The thermal effect's pixels, rendered by the built plug-in through plugMain on a small
// frame, against the CPU model in thermal_reference.h: palettes, contrast, gradient, mix,
// coverage and the final premultiplied guard; palette selection from the values a host can
// send; blur softening edges but not flat areas; grain moving from frame to frame and
// averaging out. The framework's common controls stay neutral (no Studio 3D, no motion
// reveal, no debris, full render size), so what reaches the host framebuffer is the
// effect's own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/gl_textures.h"
#include "host/image.h"
#include "host/plugin_host.h"
#include "platform/gl.h"
#include "tests/case_names.h"
#include "tests/gl/gl_fixture.h"
#include "tests/gl/thermal_reference.h"

namespace {

namespace ref = thermal_reference;
using qvhost::Alpha;
using qvhost::Image;
using qvhost::Origin;

constexpr int kWidth = 32;
constexpr int kHeight = 18;
// The host framebuffer is RGBA8: one 8-bit step for rounding (the model is otherwise exact).
constexpr float kTolerance = 1.0f / 255.0f + 1e-5f;
// Linear filtering of RGBA8 texels is coarser on the GPU than in the model.
constexpr float kBlurTolerance = 2.0f / 255.0f + 1e-5f;

// ---------------------------------------------------------------------------------------
// Pictures. All are built premultiplied with the bottom row first, so the texel bytes the
// plug-in samples are exactly the bytes the reference reads.

enum class Coverage {
    Opaque,
    Half,                   // alpha 128 everywhere
    Transparent,            // alpha 0, colour 0
    TransparentWithColour,  // alpha 0 but colour bytes set (not valid premultiplied)
    Mixed,                  // alphas 0, 1, 64, 128, 200, 255 in a diagonal pattern
    OverBright,             // alpha 128 with colour bytes above it (rgb > a)
};

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(ref::Clamp01(v) * 255.0f)); }

// A coloured ramp whose luminance runs from 0 to 1 over the picture (row by row), so every
// palette segment is crossed.
Image RampPicture(int width, int height, Coverage coverage) {
    static const uint8_t kMixedAlphas[6] = {0, 1, 64, 128, 200, 255};
    Image image(width, height, Alpha::Premultiplied, Origin::BottomLeft);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float t = static_cast<float>(y * width + x) / static_cast<float>(width * height - 1);
            const uint8_t straight[3] = {ToByte(t), ToByte(t * t), ToByte(std::sqrt(t))};
            unsigned alpha = 255;
            bool premultiply = true;
            switch (coverage) {
            case Coverage::Opaque: break;
            case Coverage::Half: alpha = 128; break;
            case Coverage::Transparent: alpha = 0; break;
            case Coverage::TransparentWithColour: alpha = 0; premultiply = false; break;
            case Coverage::Mixed: alpha = kMixedAlphas[(x + 2 * y) % 6]; break;
            case Coverage::OverBright: alpha = 128; premultiply = false; break;
            }
            uint8_t* p = image.At(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = premultiply ? static_cast<uint8_t>((straight[c] * alpha + 127) / 255) : straight[c];
            p[3] = static_cast<uint8_t>(alpha);
        }
    return image;
}

Image FlatPicture(int width, int height, const uint8_t rgba[4]) {
    Image image(width, height, Alpha::Premultiplied, Origin::BottomLeft);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::copy(rgba, rgba + 4, image.At(x, y));
    return image;
}

// Opaque dark left half, opaque bright right half.
Image EdgePicture(int width, int height) {
    static const uint8_t kDark[4] = {20, 30, 40, 255};
    static const uint8_t kBright[4] = {230, 220, 200, 255};
    Image image = FlatPicture(width, height, kDark);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) std::copy(kBright, kBright + 4, image.At(x, y));
    return image;
}

ref::Rgba TexelOf(const Image& picture, int x, int y) {
    const uint8_t* p = picture.At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

float PixelCentreV(int y, int height) { return (static_cast<float>(y) + 0.5f) / static_cast<float>(height); }

// The model of every pixel of an unblurred, grain-free frame.
std::vector<ref::Rgba> UnblurredFrame(const Image& picture, const ref::Settings& settings) {
    std::vector<ref::Rgba> out;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            out.push_back(ref::UnblurredPixel(TexelOf(picture, x, y), PixelCentreV(y, picture.height), settings));
    return out;
}

// The input texture's linear filter with clamp to edge, on the premultiplied texels.
ref::Rgba Bilinear(const Image& picture, float u, float v) {
    const float tx = ref::Clamp01(u) * picture.width - 0.5f;
    const float ty = ref::Clamp01(v) * picture.height - 0.5f;
    const float fx0 = std::floor(tx), fy0 = std::floor(ty);
    const float fx = tx - fx0, fy = ty - fy0;
    auto texel = [&](int x, int y) {
        return TexelOf(picture, std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1));
    };
    const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
    const ref::Rgba a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
    auto lerp2 = [&](float pa, float pb, float pc, float pd) {
        const float bottom = pa + (pb - pa) * fx, top = pc + (pd - pc) * fx;
        return bottom + (top - bottom) * fy;
    };
    return {lerp2(a.r, b.r, c.r, d.r), lerp2(a.g, b.g, c.g, d.g), lerp2(a.b, b.b, c.b, d.b), lerp2(a.a, b.a, c.a, d.a)};
}

// Luminance of the "2 rings + centre" blur of straight colour at the centre of pixel (x, y).
float BlurredLuma(const Image& picture, int x, int y, float radius) {
    const float u = (x + 0.5f) / picture.width, v = (y + 0.5f) / picture.height;
    auto straightAt = [&](float pu, float pv) { return ref::Straight(Bilinear(picture, pu, pv)); };
    ref::Rgb sum = straightAt(u, v);
    sum = {sum.r * 2.0f, sum.g * 2.0f, sum.b * 2.0f};
    float weight = 2.0f;
    for (int i = 0; i < 8; ++i) {
        const float an = static_cast<float>(i) * 0.785398f + 0.39f;
        const float dx = std::cos(an) / picture.width, dy = std::sin(an) / picture.height;
        const ref::Rgb outer = straightAt(u + dx * radius, v + dy * radius);
        const ref::Rgb inner = straightAt(u + dx * radius * 0.5f, v + dy * radius * 0.5f);
        sum = {sum.r + outer.r + inner.r * 1.5f, sum.g + outer.g + inner.g * 1.5f, sum.b + outer.b + inner.b * 1.5f};
        weight += 2.5f;
    }
    return ref::Luma({sum.r / weight, sum.g / weight, sum.b / weight});
}

std::vector<ref::Rgba> BlurredFrame(const Image& picture, float radius, const ref::Settings& settings) {
    std::vector<ref::Rgba> out;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            out.push_back(ref::Pixel(BlurredLuma(picture, x, y, radius), TexelOf(picture, x, y),
                                     PixelCentreV(y, picture.height), settings));
    return out;
}

// ---------------------------------------------------------------------------------------
// Comparison

using Frame = std::vector<float>;  // RGBA floats, bottom row first

ref::Rgba PixelOf(const Frame& frame, int width, int x, int y) {
    const float* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

float MaxChannelDifference(const ref::Rgba& a, const ref::Rgba& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b), std::fabs(a.a - b.a)});
}

std::string Describe(const ref::Rgba& c) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.4f, %.4f, %.4f, %.4f)", c.r, c.g, c.b, c.a);
    return text;
}

struct Comparison {
    int mismatches = 0;
    float worst = 0.0f;
    std::string report;  // the worst pixel and the first few mismatches
};

// Pixels whose column passes `select` (all by default) are compared.
template <typename Select>
Comparison Compare(const Frame& got, const std::vector<ref::Rgba>& expected, int width, float tolerance,
                   Select select) {
    Comparison result;
    std::ostringstream lines;
    const int height = static_cast<int>(expected.size()) / width;
    std::string worstLine;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!select(x)) continue;
            const ref::Rgba g = PixelOf(got, width, x, y);
            const ref::Rgba& e = expected[static_cast<size_t>(y) * width + x];
            const float d = MaxChannelDifference(g, e);
            if (!(d <= tolerance)) {
                if (result.mismatches < 4)
                    lines << "  pixel (" << x << ", " << y << "): got " << Describe(g) << ", expected " << Describe(e)
                          << "\n";
                ++result.mismatches;
            }
            if (!(d <= result.worst)) {
                result.worst = d;
                worstLine = "  worst at (" + std::to_string(x) + ", " + std::to_string(y) + "): got " + Describe(g) +
                            ", expected " + Describe(e) + "\n";
            }
        }
    result.report = worstLine + lines.str();
    return result;
}

Comparison Compare(const Frame& got, const std::vector<ref::Rgba>& expected, int width, float tolerance) {
    return Compare(got, expected, width, tolerance, [](int) { return true; });
}

float MaxDifference(const std::vector<ref::Rgba>& a, const std::vector<ref::Rgba>& b) {
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, MaxChannelDifference(a[i], b[i]));
    return worst;
}

// ---------------------------------------------------------------------------------------
// Driving the plug-in

struct Controls {
    float palette = 0.0f;  // the raw value the host sends
    float blur = 0.0f;
    float contrast = 0.5f;
    float grain = 0.0f;
    float gradient = 0.4f;
    float mix = 1.0f;
    float inertia = 1.0f;
};

// The process's headless context and the built plug-in loaded through the test host; every
// plugMain call is checked against the host context-state contract, and each test ends with
// no violation.
class ThermalGl : public qvtest::PluginTest {
protected:
    static void Set(qvhost::PluginInstance& instance, const std::string& name, float value) {
        std::string error;
        EXPECT_TRUE(instance.SetParameter(name, value, &error)) << error;
    }
    static void Choose(qvhost::PluginInstance& instance, const std::string& name, const std::string& element) {
        std::string error;
        EXPECT_TRUE(instance.SetParameter(name, element, &error)) << error;
    }

    // Renders `frames` frames of `picture` at its own size and returns each frame read back.
    // Between frames the wall clock moves on by a few milliseconds (the frame clock follows it).
    std::vector<Frame> Render(const Image& picture, const Controls& controls, int frames = 1, int hardwareWidth = 0,
                              int hardwareHeight = 0) {
        std::vector<Frame> out;
        qvhost::InputTexture input = qvhost::InputTexture::Create(picture, hardwareWidth, hardwareHeight);
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(picture.width, picture.height);
        EXPECT_TRUE(input.Valid() && target.Valid());
        if (!input.Valid() || !target.Valid()) return out;

        std::unique_ptr<qvhost::PluginInstance> instance = Instantiate(picture.width, picture.height);
        if (!instance) return out;

        Set(*instance, "Palette", controls.palette);
        Set(*instance, "Blur", controls.blur);
        Set(*instance, "Contrast", controls.contrast);
        Set(*instance, "Grain", controls.grain);
        Set(*instance, "Gradient", controls.gradient);
        Set(*instance, "Volume_3D", 0.0f);
        Set(*instance, "Mix", controls.mix);
        Set(*instance, "Inertia", controls.inertia);
        Set(*instance, "Studio_3D", 0.0f);
        Choose(*instance, "Motion_Mode", "No Motion");
        Choose(*instance, "Material", "None");
        Choose(*instance, "Render_Scale", "Full");

        for (int f = 0; f < frames; ++f) {
            if (f > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
            EXPECT_TRUE(instance->SetTime(f / 30.0));
            EXPECT_TRUE(instance->ProcessFrame(input, target)) << "frame " << f;
            out.push_back(target.ReadFloat());
        }
        EXPECT_TRUE(instance->Deinstantiate());
        instance.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return out;
    }
};

// Test names and failure messages show a case's name instead of its bytes.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return qvtest::CaseName(param.param.name);
}

// ---------------------------------------------------------------------------------------
// Unblurred, grain-free frames against the model

struct PixelCase {
    const char* name;
    float paletteValue;  // sent by the host
    int palette;         // the palette that value must select
    float contrast;
    float gradient;
    float mix;
    Coverage coverage;
    float inertia = 1.0f;
    int hardwareWidth = 0;  // input texture allocation larger than the picture (0 = same)
    int hardwareHeight = 0;
};
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

const PixelCase kPixelCases[] = {
    // every palette over the full luminance range, at several contrasts, gradients and mixes
    {"CrowdHeatDefaults", 0.0f, ref::kCrowdHeat, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"CrowdHeatNoContrastNoGradient", 0.0f, ref::kCrowdHeat, 0.0f, 0.0f, 1.0f, Coverage::Opaque},
    {"CrowdHeatFullContrastFullGradient", 0.0f, ref::kCrowdHeat, 1.0f, 1.0f, 1.0f, Coverage::Mixed},
    {"ThermalDefaults", 1.0f, ref::kThermal, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"ThermalHalfCoverageHalfMix", 1.0f, ref::kThermal, 0.0f, 1.0f, 0.5f, Coverage::Half},
    {"InfraLowContrast", 2.0f, ref::kInfra, 0.25f, 0.0f, 1.0f, Coverage::Opaque},
    {"InfraMixedCoverage", 2.0f, ref::kInfra, 1.0f, 0.6f, 0.75f, Coverage::Mixed},
    {"NightDefaults", 3.0f, ref::kNight, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"NightHalfCoverageLowMix", 3.0f, ref::kNight, 0.8f, 0.2f, 0.3f, Coverage::Half},
    // Mix 0 gives the source back, re-premultiplied with its own alpha
    {"MixZeroReturnsSourceOpaque", 1.0f, ref::kThermal, 0.5f, 0.4f, 0.0f, Coverage::Opaque},
    {"MixZeroReturnsSourceMixedCoverage", 0.0f, ref::kCrowdHeat, 0.5f, 0.4f, 0.0f, Coverage::Mixed},
    // transparent in, transparent out, whatever the palette and mix
    {"TransparentCrowdHeat", 0.0f, ref::kCrowdHeat, 0.5f, 0.4f, 1.0f, Coverage::Transparent},
    {"TransparentNightHalfMix", 3.0f, ref::kNight, 1.0f, 1.0f, 0.5f, Coverage::Transparent},
    {"TransparentWithColourBytes", 2.0f, ref::kInfra, 0.5f, 0.4f, 1.0f, Coverage::TransparentWithColour},
    // the final guard: colour above its alpha comes out limited to the alpha
    {"OverBrightSourceMixZeroLimitedToAlpha", 1.0f, ref::kThermal, 0.5f, 0.4f, 0.0f, Coverage::OverBright},
    {"OverBrightSourceHalfMixLimitedToAlpha", 0.0f, ref::kCrowdHeat, 0.5f, 0.4f, 0.5f, Coverage::OverBright},
    // palette selection: the shader rounds the value; the parameter keeps what it is sent
    // unless its whole part is no element index, in which case it falls back to element 0
    {"Palette0_49IsCrowdHeat", 0.49f, ref::kCrowdHeat, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette0_5IsThermal", 0.5f, ref::kThermal, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette1_49IsThermal", 1.49f, ref::kThermal, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette1_5IsInfra", 1.5f, ref::kInfra, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette2_49IsInfra", 2.49f, ref::kInfra, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette2_5IsNight", 2.5f, ref::kNight, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette3_9IsNight", 3.9f, ref::kNight, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette4FallsBackToCrowdHeat", 4.0f, ref::kCrowdHeat, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"Palette7FallsBackToCrowdHeat", 7.0f, ref::kCrowdHeat, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    {"PaletteMinus1FallsBackToCrowdHeat", -1.0f, ref::kCrowdHeat, 0.5f, 0.4f, 1.0f, Coverage::Opaque},
    // the generic inertia around the effect has no displacement to apply yet
    {"InertiaMaximum", 1.0f, ref::kThermal, 0.5f, 0.4f, 1.0f, Coverage::Mixed, 2.0f},
    {"InertiaOff", 2.0f, ref::kInfra, 0.5f, 0.4f, 1.0f, Coverage::Mixed, 0.0f},
    // the picture in the bottom-left part of a larger texture
    {"PaddedInputTexture", 3.0f, ref::kNight, 0.5f, 0.4f, 1.0f, Coverage::Mixed, 1.0f, 64, 32},
};

class ThermalPixels : public ThermalGl, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(ThermalPixels, MatchCpuModel) {
    const PixelCase& c = GetParam();
    const Image picture = RampPicture(kWidth, kHeight, c.coverage);
    ref::Settings settings;
    settings.palette = c.palette;
    settings.contrast = c.contrast;
    settings.gradient = c.gradient;
    settings.mix = c.mix;
    const std::vector<ref::Rgba> expected = UnblurredFrame(picture, settings);

    // The picture must tell the palettes apart wherever the palette shows at all.
    const bool paletteVisible = c.mix > 0.0f && c.coverage != Coverage::Transparent &&
                                c.coverage != Coverage::TransparentWithColour;
    for (int other = ref::kCrowdHeat; paletteVisible && other <= ref::kNight; ++other) {
        if (other == c.palette) continue;
        ref::Settings otherSettings = settings;
        otherSettings.palette = other;
        EXPECT_GT(MaxDifference(expected, UnblurredFrame(picture, otherSettings)), 4.0f * kTolerance)
            << "test picture does not separate " << ref::PaletteName(c.palette) << " from " << ref::PaletteName(other);
    }

    // An over-bright source really needs the guard: much of its colour lies above its alpha.
    if (c.coverage == Coverage::OverBright) {
        int above = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const ref::Rgba s = TexelOf(picture, x, y);
                above += std::max({s.r, s.g, s.b}) > s.a + kTolerance;
            }
        ASSERT_GT(above, kWidth * kHeight / 4);
    }

    Controls controls;
    controls.palette = c.paletteValue;
    controls.contrast = c.contrast;
    controls.gradient = c.gradient;
    controls.mix = c.mix;
    controls.inertia = c.inertia;
    const std::vector<Frame> frames = Render(picture, controls, 1, c.hardwareWidth, c.hardwareHeight);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), expected.size() * 4);

    const Comparison result = Compare(frames[0], expected, kWidth, kTolerance);
    EXPECT_EQ(result.mismatches, 0) << result.mismatches << " of " << expected.size() << " pixels differ from "
                                    << ref::PaletteName(c.palette) << " (worst " << result.worst * 255.0f
                                    << " steps)\n"
                                    << result.report;

    // Whatever the input, the output is valid premultiplied colour.
    for (size_t i = 0; i < frames[0].size(); i += 4)
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_LE(frames[0][i + ch], frames[0][i + 3] + 1e-6f) << "pixel " << i / 4 << " channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(, ThermalPixels, ::testing::ValuesIn(kPixelCases),
                         CaseName<PixelCase>);

// ---------------------------------------------------------------------------------------
// Blur: a hard vertical edge between two flat halves

struct BlurCase {
    const char* name;
    float blur;
    bool softens;
};
void PrintTo(const BlurCase& c, std::ostream* os) { *os << c.name; }

const BlurCase kBlurCases[] = {
    {"Zero", 0.0f, false},
    {"AtThreshold", 0.1f, false},
    {"HalfPixel", 0.5f, true},
    {"Default", 3.0f, true},
    {"Maximum", 12.0f, true},
};

class ThermalBlur : public ThermalGl, public ::testing::WithParamInterface<BlurCase> {};

TEST_P(ThermalBlur, SoftensEdgeAndKeepsFlatAreas) {
    const BlurCase& c = GetParam();
    constexpr int kEdgeWidth = 48;
    const Image picture = EdgePicture(kEdgeWidth, kHeight);
    const int edge = kEdgeWidth / 2;  // first bright column
    ref::Settings settings;
    settings.palette = ref::kThermal;
    settings.contrast = 0.0f;
    settings.gradient = 0.0f;
    const std::vector<ref::Rgba> sharp = UnblurredFrame(picture, settings);

    Controls controls;
    controls.palette = 1.0f;
    controls.blur = c.blur;
    controls.contrast = 0.0f;
    controls.gradient = 0.0f;
    const std::vector<Frame> frames = Render(picture, controls);
    ASSERT_EQ(frames.size(), 1u);
    const Frame& got = frames[0];

    if (!c.softens) {
        const Comparison same = Compare(got, sharp, kEdgeWidth, kTolerance);
        EXPECT_EQ(same.mismatches, 0) << "blur " << c.blur << " must read the unblurred pixel\n" << same.report;
        return;
    }

    // Against the model of the 17-tap blur.
    const Comparison blurred = Compare(got, BlurredFrame(picture, c.blur, settings), kEdgeWidth, kBlurTolerance);
    EXPECT_EQ(blurred.mismatches, 0) << blurred.report;

    // Far enough from the edge nothing changes.
    const Comparison flat = Compare(got, sharp, kEdgeWidth, kTolerance, [&](int x) {
        return std::fabs(static_cast<float>(x) + 0.5f - static_cast<float>(edge)) > c.blur + 1.0f;
    });
    EXPECT_EQ(flat.mismatches, 0) << "flat areas must stay as they are\n" << flat.report;

    // On both sides of the edge the colour lies strictly between the two flat colours (the
    // "Thermal" palette grows brighter all along, so its luminance orders its colours).
    auto brightness = [](const ref::Rgba& p) { return ref::Luma({p.r, p.g, p.b}); };
    const float dark = brightness(sharp[0]), bright = brightness(sharp[kEdgeWidth - 1]);
    ASSERT_GT(bright - dark, 0.5f);
    for (int y = 0; y < kHeight; ++y)
        for (int x : {edge - 1, edge}) {
            const float b = brightness(PixelOf(got, kEdgeWidth, x, y));
            EXPECT_GT(b, dark + 4.0f * kTolerance) << "column " << x << " row " << y;
            EXPECT_LT(b, bright - 4.0f * kTolerance) << "column " << x << " row " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(, ThermalBlur, ::testing::ValuesIn(kBlurCases),
                         CaseName<BlurCase>);

// ---------------------------------------------------------------------------------------
// Grain on a flat mid-grey picture. Around luma 0.5 the "Thermal" palette is linear (its
// middle segment covers 1/3..2/3), so grain of at most +-0.05 averages out exactly.

struct GrainCase {
    const char* name;
    float grain;
};
void PrintTo(const GrainCase& c, std::ostream* os) { *os << c.name; }

const GrainCase kGrainCases[] = {{"Off", 0.0f}, {"Half", 0.5f}, {"Full", 1.0f}};

class ThermalGrain : public ThermalGl, public ::testing::WithParamInterface<GrainCase> {};

TEST_P(ThermalGrain, MovesBetweenFramesAndAveragesOut) {
    const float grain = GetParam().grain;
    static const uint8_t kGrey[4] = {128, 128, 128, 255};
    const Image picture = FlatPicture(kWidth, kHeight, kGrey);
    ref::Settings settings;
    settings.palette = ref::kThermal;
    settings.contrast = 0.0f;
    settings.gradient = 0.0f;
    const ref::Rgba source = TexelOf(picture, 0, 0);
    const float luma = ref::Luma(ref::Straight(source));
    ASSERT_GT(luma - 0.05f, 1.0f / 3.0f);
    ASSERT_LT(luma + 0.05f, 2.0f / 3.0f);
    const ref::Rgba clean = ref::UnblurredPixel(source, 0.5f, settings);
    const ref::Rgba low = ref::Pixel(luma - 0.05f * grain, source, 0.5f, settings);
    const ref::Rgba high = ref::Pixel(luma + 0.05f * grain, source, 0.5f, settings);

    Controls controls;
    controls.palette = 1.0f;
    controls.contrast = 0.0f;
    controls.gradient = 0.0f;
    controls.grain = grain;
    const std::vector<Frame> frames = Render(picture, controls, 2);
    ASSERT_EQ(frames.size(), 2u);

    const int pixels = kWidth * kHeight;
    for (size_t f = 0; f < frames.size(); ++f) {
        double sum[4] = {0, 0, 0, 0}, sumSq = 0;
        int outside = 0;
        std::string firstOutside;
        for (int i = 0; i < pixels; ++i) {
            const ref::Rgba p = PixelOf(frames[f], kWidth, i % kWidth, i / kWidth);
            // every pixel inside the range the grain can reach
            const bool inside = p.r >= std::min(low.r, high.r) - kTolerance &&
                                p.r <= std::max(low.r, high.r) + kTolerance &&
                                p.g >= std::min(low.g, high.g) - kTolerance &&
                                p.g <= std::max(low.g, high.g) + kTolerance &&
                                p.b >= std::min(low.b, high.b) - kTolerance &&
                                p.b <= std::max(low.b, high.b) + kTolerance && std::fabs(p.a - 1.0f) <= 1e-6f;
            if (!inside && outside++ == 0) firstOutside = "pixel " + std::to_string(i) + " is " + Describe(p);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            sum[3] += p.a;
            sumSq += static_cast<double>(p.r) * p.r;
        }
        EXPECT_EQ(outside, 0) << "frame " << f << ": outside " << Describe(low) << " .. " << Describe(high) << ", "
                              << firstOutside;
        const double meanR = sum[0] / pixels;
        EXPECT_NEAR(meanR, clean.r, 0.01) << "frame " << f;
        EXPECT_NEAR(sum[1] / pixels, clean.g, 0.01) << "frame " << f;
        EXPECT_NEAR(sum[2] / pixels, clean.b, 0.01) << "frame " << f;
        // Uniform noise of +-0.05 * Grain through the palette's slope.
        const double spread = std::sqrt(std::max(0.0, sumSq / pixels - meanR * meanR));
        const double expectedSpread = std::fabs(high.r - low.r) / 2.0 / std::sqrt(3.0);
        if (grain == 0.0f) {
            EXPECT_LT(spread, 0.5 / 255.0) << "frame " << f;
        } else {
            EXPECT_GT(spread, 0.5 * expectedSpread) << "frame " << f;
            EXPECT_LT(spread, 1.5 * expectedSpread) << "frame " << f;
        }
    }

    int changed = 0;
    for (int i = 0; i < pixels; ++i)
        changed += MaxChannelDifference(PixelOf(frames[0], kWidth, i % kWidth, i / kWidth),
                                        PixelOf(frames[1], kWidth, i % kWidth, i / kWidth)) > kTolerance;
    if (grain == 0.0f)
        EXPECT_EQ(changed, 0) << "without grain the picture holds still";
    else
        EXPECT_GT(changed, pixels / 2) << "grain must move from one frame to the next";
}

INSTANTIATE_TEST_SUITE_P(, ThermalGrain, ::testing::ValuesIn(kGrainCases),
                         CaseName<GrainCase>);

}  // namespace
