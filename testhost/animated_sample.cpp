#include "testhost/animated_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "testhost/figure_model.h"

namespace qvtesthost {
namespace {

using figure::Limb;
using figure::Part;
using figure::Vec2;

constexpr double kPi = 3.14159265358979323846;
constexpr double kWalkEnd = 2.0;      // seconds
constexpr double kWalkStart = 0.20;   // figure centre at the start, as a fraction of the width
constexpr double kWalkStop = 0.50;    // ... and where it stops (the still picture's place)
constexpr double kStepHz = 1.0;       // leg cycles per second: whole cycles end at kWalkEnd
constexpr int kFlickerBand = 2;      // pixels around the silhouette whose alpha flickers

// Joint angles in radians (positive turns clockwise on screen, y down) and the figure's
// place. All zero is the rest pose.
struct Pose {
    double leftHip = 0, rightHip = 0, leftKnee = 0, rightKnee = 0;
    double leftArm = 0, rightArm = 0, rightElbow = 0;
    double centreX = kWalkStop;  // fraction of the width
    double bob = 0;              // figure units, downwards
};

Pose PoseAt(double t) {
    Pose pose;
    if (t >= kAnimatedSampleStillFrom) return pose;
    if (t < kWalkEnd) {
        const double s = std::sin(2.0 * kPi * kStepHz * t);
        pose.centreX = kWalkStart + (kWalkStop - kWalkStart) * (t / kWalkEnd);
        pose.bob = 0.012 * std::fabs(s);
        pose.leftHip = 0.35 * s;
        pose.rightHip = -0.35 * s;
        pose.leftKnee = 0.30 * std::max(0.0, -s);
        pose.rightKnee = -0.30 * std::max(0.0, s);
        pose.leftArm = -0.25 * s;
        pose.rightArm = 0.08 * s;
        return pose;
    }
    // Standing: one and a half swings of the raised arm, fading in and out.
    const double v = t - kWalkEnd;
    const double envelope = std::sin(kPi * v);
    pose.rightArm = 0.55 * std::sin(3.0 * kPi * v) * envelope;
    pose.rightElbow = 0.35 * std::sin(3.0 * kPi * v + 0.6) * envelope;
    return pose;
}

// Turns p about c; an angle of exactly 0 leaves p bit for bit as it is.
Vec2 Turn(Vec2 p, Vec2 c, double angle) {
    if (angle == 0.0) return p;
    const double cs = std::cos(angle), sn = std::sin(angle);
    const Vec2 d = p - c;
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}

Vec2 Place(Vec2 p, Limb limb, const Pose& pose) {
    switch (limb) {
        case Limb::Body:
            return p;
        case Limb::LeftThigh:
            return Turn(p, figure::kLeftHip, pose.leftHip);
        case Limb::LeftShin:
            return Turn(Turn(p, figure::kLeftKnee, pose.leftKnee), figure::kLeftHip, pose.leftHip);
        case Limb::RightThigh:
            return Turn(p, figure::kRightHip, pose.rightHip);
        case Limb::RightShin:
            return Turn(Turn(p, figure::kRightKnee, pose.rightKnee), figure::kRightHip, pose.rightHip);
        case Limb::LeftArm:
            return Turn(p, figure::kLeftShoulder, pose.leftArm);
        case Limb::RightUpperArm:
            return Turn(p, figure::kRightShoulder, pose.rightArm);
        case Limb::RightForearm:
            return Turn(Turn(p, figure::kRightElbow, pose.rightElbow), figure::kRightShoulder, pose.rightArm);
    }
    return p;
}

// Hash of pixel and frame -> [0, 1).
double FlickerHash(int x, int y, int frame) {
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u ^
                 static_cast<uint32_t>(frame) * 3266489917u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

// A poor key: pixels on the alpha edge, and those up to the band away from it on either
// side, get alpha noise that changes every frame, stronger next to the edge. Pixels that
// gain alpha outside the figure take the colour of the most opaque neighbour.
void FlickerEdge(Image* image, int frame) {
    const Image plain = *image;
    const int r = kFlickerBand;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const int a = plain.At(x, y)[3];
            int nearest = a > 0 && a < 255 ? 0 : r + 1;  // Chebyshev distance to the edge
            const uint8_t* donor = a > 0 ? plain.At(x, y) : nullptr;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= plain.width || v >= plain.height) continue;
                    const uint8_t* n = plain.At(u, v);
                    const bool across = a == 255 ? n[3] < 255 : a == 0 ? n[3] > 0 : false;
                    if (across) nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                    if (a == 0 && n[3] > 0 && (!donor || n[3] > donor[3])) donor = n;
                }
            }
            if (nearest > r) continue;
            const double amplitude = nearest <= 1 ? 200.0 : 100.0;
            const int flickered =
                std::clamp(a + static_cast<int>(std::lround((2.0 * FlickerHash(x, y, frame) - 1.0) * amplitude)), 0, 255);
            uint8_t* p = image->At(x, y);
            if (flickered == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            if (a == 0) std::copy(donor, donor + 3, p);
            p[3] = static_cast<uint8_t>(flickered);
        }
    }
}

}  // namespace

Image MakeAnimatedSample(int width, int height, int frame, double fps, const AnimatedSampleOptions& options) {
    Image image(std::max(width, 1), std::max(height, 1), Alpha::Straight, Origin::TopLeft);
    if (!(fps > 0) || !std::isfinite(fps)) fps = 30.0;
    frame = std::max(frame, 0);
    const Pose pose = PoseAt(frame / fps);

    std::vector<Part> parts = figure::RestPose();
    for (Part& part : parts) {
        part.a = Place(part.a, part.limb, pose);
        part.b = Place(part.b, part.limb, pose);
    }
    figure::Placement where = figure::CentredPlacement(image.width, image.height);
    if (pose.centreX != kWalkStop || pose.bob != 0) {
        const double dx = (pose.centreX - kWalkStop) * image.width;
        const double dy = pose.bob * where.scale;
        where.origin = where.origin + Vec2{dx, dy};
        where.grainDx = static_cast<int>(std::lround(dx));
        where.grainDy = static_cast<int>(std::lround(dy));
    }

    figure::Rasterise(parts, where, &image);
    if (options.flickerAlpha) FlickerEdge(&image, frame);
    return image;
}

}  // namespace qvtesthost
