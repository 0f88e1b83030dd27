// The keyed performer behind the built-in test pictures: a list of capsule body parts in
// figure units and the rasteriser that draws them as a lit, textured figure with a soft
// antialiased alpha edge over full transparency. The still sample draws the rest pose;
// the animated sample moves the parts (testhost/animated_sample.cpp) and draws them the same way.
#pragma once

#include <vector>

#include "host/image.h"

namespace qvtesthost {

using namespace qvhost;

namespace figure {

struct Vec2 {
    double x, y;
};

inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }

// Which limb a part moves with (the animation rotates each group about its joint).
enum class Limb { Body, LeftThigh, LeftShin, RightThigh, RightShin, LeftArm, RightUpperArm, RightForearm };

// One body part: a capsule from a to b with radius r (a circle when a == b). Figure units:
// figure height = 1, y grows downwards, origin at the top of the head.
struct Part {
    Vec2 a, b;
    double r;
    double rgb[3];  // straight colour, 0..1
    enum Pattern { Skin, Hair, Shirt, Denim, Shoe } pattern;
    Limb limb;
};

// The performer standing still, back to front (raised right arm).
const std::vector<Part>& RestPose();

// Joints the limbs turn about, in figure units.
constexpr Vec2 kLeftHip = {-0.055, 0.50};
constexpr Vec2 kRightHip = {0.055, 0.50};
constexpr Vec2 kLeftKnee = {-0.085, 0.73};
constexpr Vec2 kRightKnee = {0.125, 0.72};
constexpr Vec2 kLeftShoulder = {-0.100, 0.215};
constexpr Vec2 kRightShoulder = {0.100, 0.215};
constexpr Vec2 kRightElbow = {0.205, 0.130};

// Where the figure lands in the picture: pixel position of the figure origin, pixels per
// figure unit, and the integer pixel shift of the fabric grain (so the grain travels with a
// figure that moves across the picture).
struct Placement {
    Vec2 origin;
    double scale;
    int grainDx = 0, grainDy = 0;
};

// The still sample's placement: figure centred, 86 % of the height, top at 9 %.
Placement CentredPlacement(int width, int height);

// Draws `parts` into `image` (straight alpha, top-left origin; pixels no part touches keep
// their value).
void Rasterise(const std::vector<Part>& parts, const Placement& where, Image* image);

}  // namespace figure
}  // namespace qvtesthost
