#include "host/animated_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/figure_model.h"

namespace qvhost {
namespace {

using figure::Limb;
using figure::Part;
using figure::Vec2;

constexpr double kPi = 3.14159265358979323846;
constexpr double kWalkEnd = 2.0;      // seconds
constexpr double kWalkStart = 0.20;   // figure centre at the start, as a fraction of the width
constexpr double kWalkStop = 0.50;    // ... and where it stops (the still picture's place)
constexpr double kStepHz = 1.0;       // leg cycles per second: whole cycles end at kWalkEnd
constexpr double kFlickerBand = 2.0;  // pixels around the silhouette whose alpha flickers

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

    if (!options.flickerAlpha) {
        figure::Rasterise(parts, where, &image);
    } else {
        // A poor key: the edge moves in or out by up to the band, pixel by pixel and frame
        // by frame.
        auto shift = [frame](int x, int y, double) { return (2.0 * FlickerHash(x, y, frame) - 1.0) * kFlickerBand; };
        figure::Rasterise(parts, where, &image, shift, kFlickerBand);
    }
    return image;
}

}  // namespace qvhost
