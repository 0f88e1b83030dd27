// CPU model of the thermal effect's per-pixel formula, for comparing rendered frames with
// what the effect is meant to produce. Single precision throughout, like the shader.
// Covers the path without grain and without 3D volume; the blurred luminance is computed
// by the caller (it depends on texture filtering) and passed in.
#pragma once

#include <algorithm>
#include <cmath>

namespace thermal_reference {

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

enum Palette { kCrowdHeat = 0, kThermal = 1, kInfra = 2, kNight = 3 };

inline const char* PaletteName(int palette) {
    switch (palette) {
    case kCrowdHeat: return "Crowd Heat";
    case kThermal: return "Thermal";
    case kInfra: return "Infra";
    default: return "Night";
    }
}

inline float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

inline Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline float Luma(const Rgb& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Straight colour of a premultiplied pixel; black where there is (almost) no coverage.
inline Rgb Straight(const Rgba& pm) {
    if (pm.a > 1e-4f) return {pm.r / pm.a, pm.g / pm.a, pm.b / pm.a};
    return {};
}

inline float ContrastF(float v, float c) { return Clamp01((v - 0.5f) * (1.0f + 2.0f * c) + 0.5f); }

// "Crowd Heat", cold to hot.
constexpr Rgb kHeat[16] = {
    {0.037f, 0.001f, 0.037f}, {0.084f, 0.001f, 0.078f}, {0.110f, 0.001f, 0.094f}, {0.125f, 0.003f, 0.103f},
    {0.063f, 0.055f, 0.083f}, {0.051f, 0.063f, 0.078f}, {0.051f, 0.063f, 0.078f}, {0.079f, 0.047f, 0.090f},
    {0.218f, 0.009f, 0.117f}, {0.359f, 0.002f, 0.097f}, {0.391f, 0.002f, 0.100f}, {0.459f, 0.003f, 0.112f},
    {0.515f, 0.005f, 0.131f}, {0.619f, 0.027f, 0.136f}, {0.725f, 0.100f, 0.116f}, {0.867f, 0.380f, 0.176f},
};

// 15 equal linear segments; x = 1 is exactly the last entry.
inline Rgb HeatAt(float x) {
    x = Clamp01(x) * 15.0f;
    const int i = static_cast<int>(std::min(std::floor(x), 14.0f));
    return Mix(kHeat[i], kHeat[i + 1], x - static_cast<float>(i));
}

// Four stops, three equal segments.
inline Rgb Grad4(float t, const Rgb& a, const Rgb& b, const Rgb& c, const Rgb& d) {
    t = Clamp01(t) * 3.0f;
    if (t < 1.0f) return Mix(a, b, t);
    if (t < 2.0f) return Mix(b, c, t - 1.0f);
    return Mix(c, d, t - 2.0f);
}

inline Rgb PaletteColour(int palette, float v) {
    switch (palette) {
    case kCrowdHeat: return HeatAt(v);
    case kThermal: return Grad4(v, {0.0f, 0.0f, 0.25f}, {0.6f, 0.0f, 0.6f}, {1.0f, 0.45f, 0.0f}, {1.0f, 1.0f, 0.7f});
    case kInfra: return Grad4(v, {0.0f, 0.0f, 0.0f}, {0.35f, 0.0f, 0.0f}, {1.0f, 0.2f, 0.1f}, {1.0f, 0.95f, 0.9f});
    default: return Grad4(v, {0.0f, 0.02f, 0.05f}, {0.0f, 0.2f, 0.35f}, {0.2f, 0.7f, 0.8f}, {0.9f, 1.0f, 1.0f});
    }
}

// The final guard: NaN/Inf gives transparent black; else clamped and rgb limited to alpha.
inline Rgba SafePM(Rgba c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    for (float x : v)
        if (!std::isfinite(x)) return {};
    c = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)};
    return {std::min(c.r, c.a), std::min(c.g, c.a), std::min(c.b, c.a), c.a};
}

// Blend of the palette colour with the source's straight colour by `mix`; the source alpha
// is kept. Volume_3D is 0, so the palette colour is not relit.
inline Rgba Finish(const Rgb& col, const Rgba& sourcePM, float mix) {
    const Rgb orig = Straight(sourcePM);
    const Rgb c = Mix(orig, {Clamp01(col.r), Clamp01(col.g), Clamp01(col.b)}, mix);
    const float alpha = sourcePM.a + (Clamp01(sourcePM.a) - sourcePM.a) * mix;
    return SafePM({c.r * alpha, c.g * alpha, c.b * alpha, alpha});
}

struct Settings {
    int palette = kCrowdHeat;  // the index the shader ends up using
    float contrast = 0.5f;
    float gradient = 0.4f;
    float mix = 1.0f;
};

// The palette input before the palette: contrast, then the vertical tilt (no grain).
inline float PaletteInput(float luma, float uvY, const Settings& s) {
    return ContrastF(luma, s.contrast) + (uvY - 0.5f) * s.gradient * 0.4f;
}

// One output pixel from the source pixel under it and the luminance the effect reads
// (the pixel's own luminance when unblurred). uvY is the picture coordinate of the pixel
// centre, 0 at the bottom.
inline Rgba Pixel(float luma, const Rgba& sourcePM, float uvY, const Settings& s) {
    return Finish(PaletteColour(s.palette, PaletteInput(luma, uvY, s)), sourcePM, s.mix);
}

inline Rgba UnblurredPixel(const Rgba& sourcePM, float uvY, const Settings& s) {
    return Pixel(Luma(Straight(sourcePM)), sourcePM, uvY, s);
}

}  // namespace thermal_reference
