#include "testhost/figure_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qvtesthost {
namespace figure {
namespace {

double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// Integer hash -> [0, 1): fabric grain that is the same on every run.
double Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

// Signed distance to the capsule and the offset from its axis scaled by the radius (for a
// fake cylindrical normal).
double CapsuleDistance(const Part& p, Vec2 q, Vec2* axisOffset) {
    const Vec2 ab = p.b - p.a;
    const double len2 = Dot(ab, ab);
    const double t = len2 > 0 ? Clamp01(Dot(q - p.a, ab) / len2) : 0.0;
    const Vec2 closest = p.a + ab * t;
    const Vec2 d = q - closest;
    *axisOffset = d * (1.0 / p.r);
    return Length(d) - p.r;
}

// Pixel rectangle outside which a part cannot reach within `margin` pixels.
struct Box {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

Box PixelBox(const Part& p, const Placement& where, double margin) {
    const double pad = p.r * where.scale + margin + 1.0;
    const double minX = where.origin.x + std::min(p.a.x, p.b.x) * where.scale - pad;
    const double maxX = where.origin.x + std::max(p.a.x, p.b.x) * where.scale + pad;
    const double minY = where.origin.y + std::min(p.a.y, p.b.y) * where.scale - pad;
    const double maxY = where.origin.y + std::max(p.a.y, p.b.y) * where.scale + pad;
    auto lo = [](double v) { return static_cast<int>(std::max(-1e6, std::floor(v))); };
    auto hi = [](double v) { return static_cast<int>(std::min(1e6, std::ceil(v))); };
    return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

constexpr Limb B = Limb::Body;

const std::vector<Part> kRestPose = {
    // Back to front.
    {{-0.055, 0.50}, {-0.085, 0.73}, 0.048, {0.26, 0.38, 0.66}, Part::Denim, Limb::LeftThigh},  // left thigh
    {{-0.085, 0.73}, {-0.110, 0.94}, 0.040, {0.26, 0.38, 0.66}, Part::Denim, Limb::LeftShin},   // left shin
    {{0.055, 0.50}, {0.125, 0.72}, 0.048, {0.26, 0.38, 0.66}, Part::Denim, Limb::RightThigh},   // right thigh
    {{0.125, 0.72}, {0.165, 0.93}, 0.040, {0.26, 0.38, 0.66}, Part::Denim, Limb::RightShin},    // right shin
    {{-0.150, 0.965}, {-0.085, 0.965}, 0.028, {0.10, 0.09, 0.09}, Part::Shoe, Limb::LeftShin},  // left shoe
    {{0.150, 0.955}, {0.215, 0.960}, 0.028, {0.10, 0.09, 0.09}, Part::Shoe, Limb::RightShin},   // right shoe
    {{0.000, 0.120}, {0.000, 0.175}, 0.030, {0.80, 0.60, 0.48}, Part::Skin, B},                 // neck
    {{-0.100, 0.215}, {-0.165, 0.370}, 0.034, {0.72, 0.14, 0.18}, Part::Shirt, Limb::LeftArm},  // left upper arm
    {{-0.165, 0.370}, {-0.235, 0.500}, 0.028, {0.80, 0.60, 0.48}, Part::Skin, Limb::LeftArm},   // left forearm
    {{-0.240, 0.515}, {-0.240, 0.515}, 0.033, {0.80, 0.60, 0.48}, Part::Skin, Limb::LeftArm},   // left hand
    {{-0.042, 0.480}, {0.042, 0.480}, 0.056, {0.26, 0.38, 0.66}, Part::Denim, B},               // hips
    {{0.000, 0.240}, {0.000, 0.430}, 0.095, {0.72, 0.14, 0.18}, Part::Shirt, B},                // torso
    {{0.100, 0.215}, {0.205, 0.130}, 0.034, {0.72, 0.14, 0.18}, Part::Shirt, Limb::RightUpperArm},  // right upper arm (raised)
    {{0.205, 0.130}, {0.235, 0.020}, 0.028, {0.80, 0.60, 0.48}, Part::Skin, Limb::RightForearm},    // right forearm
    {{0.238, -0.005}, {0.238, -0.005}, 0.033, {0.80, 0.60, 0.48}, Part::Skin, Limb::RightForearm},  // right hand
    {{-0.008, 0.052}, {0.008, 0.052}, 0.072, {0.22, 0.14, 0.10}, Part::Hair, B},  // hair, behind the face
    {{0.000, 0.080}, {0.000, 0.080}, 0.064, {0.80, 0.60, 0.48}, Part::Skin, B},   // face
};

}  // namespace

const std::vector<Part>& RestPose() { return kRestPose; }

Placement CentredPlacement(int width, int height) {
    // The figure spans 86 % of the height, top at 9 % (the raised hand reaches a little
    // above the head).
    return {{0.5 * width, 0.09 * height}, 0.86 * height};
}

void Rasterise(const std::vector<Part>& parts, const Placement& where, Image* image) {
    const double scale = where.scale;
    const Vec2 origin = where.origin;
    const double edgePixels = 1.5;  // width of the antialiased alpha ramp
    // Light from the upper left, in front.
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    static const double kCream[3] = {0.93, 0.88, 0.78};

    // A part whose pixel box misses a pixel has no coverage there, so it is skipped without
    // changing a single value.
    std::vector<Box> boxes;
    boxes.reserve(parts.size());
    for (const Part& part : parts) boxes.push_back(PixelBox(part, where, 0.75));
    std::vector<double> dist(parts.size());
    std::vector<Vec2> offsets(parts.size());

    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const Vec2 q = {(x + 0.5 - origin.x) / scale, (y + 0.5 - origin.y) / scale};
            bool any = false;
            for (size_t i = 0; i < parts.size(); ++i) {
                if (!boxes[i].Contains(x, y)) {
                    dist[i] = std::numeric_limits<double>::infinity();
                    continue;
                }
                dist[i] = CapsuleDistance(parts[i], q, &offsets[i]) * scale;  // in pixels
                any = true;
            }
            if (!any) continue;
            const int gx = x - where.grainDx, gy = y - where.grainDy;

            double pr = 0, pg = 0, pb = 0, pa = 0;  // premultiplied accumulation
            for (size_t i = 0; i < parts.size(); ++i) {
                const Part& part = parts[i];
                const double coverage = Clamp01(0.5 - dist[i] / edgePixels);
                if (coverage <= 0) continue;
                const Vec2 offset = offsets[i];
                // Fake cylinder normal from the offset to the axis, then Lambert.
                const double o2 = std::min(1.0, Dot(offset, offset));
                const double nz = std::sqrt(1.0 - o2);
                const double lambert = std::max(0.0, (offset.x * lx + offset.y * ly + nz * lz) / ll);
                double shade = 0.30 + 0.85 * lambert;
                const double* rgb = part.rgb;
                switch (part.pattern) {
                    case Part::Shirt:  // red and cream horizontal stripes
                        if (std::fmod(q.y * 60.0 + 100.0, 2.0) >= 1.0) rgb = kCream;
                        break;
                    case Part::Denim:  // fine grain
                        shade *= 0.85 + 0.30 * Hash(gx, gy, 7u);
                        break;
                    case Part::Hair:
                        shade *= 0.75 + 0.50 * Hash(gx / 2, gy, 11u);
                        break;
                    case Part::Skin:
                        shade *= 0.97 + 0.06 * Hash(gx, gy, 3u);
                        break;
                    case Part::Shoe:
                        shade *= 1.0 + 1.2 * std::pow(lambert, 12.0);  // a glossy highlight
                        break;
                }
                const double r = Clamp01(rgb[0] * shade);
                const double g = Clamp01(rgb[1] * shade);
                const double b = Clamp01(rgb[2] * shade);
                pr = r * coverage + pr * (1 - coverage);
                pg = g * coverage + pg * (1 - coverage);
                pb = b * coverage + pb * (1 - coverage);
                pa = coverage + pa * (1 - coverage);
            }
            uint8_t* p = image->At(x, y);
            const long alpha = std::lround(Clamp01(pa) * 255.0);
            if (alpha == 0) continue;  // transparent black
            p[0] = static_cast<uint8_t>(std::lround(Clamp01(pr / pa) * 255.0));
            p[1] = static_cast<uint8_t>(std::lround(Clamp01(pg / pa) * 255.0));
            p[2] = static_cast<uint8_t>(std::lround(Clamp01(pb / pa) * 255.0));
            p[3] = static_cast<uint8_t>(alpha);
        }
    }
}

}  // namespace figure
}  // namespace qvtesthost
