// The animated sample is a pure function of its arguments, walks (the silhouette's centroid
// travels in the walk direction) before it stands still, is bit-identical from the still
// time on and equal to the still sample there, and with flickering alpha changes only the
// pixels next to the silhouette. Runs on the CPU only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "testhost/animated_sample.h"
#include "testhost/sample_picture.h"

namespace {

using qvhost::Image;
using qvtesthost::MakeAnimatedSample;

constexpr int kW = 160, kH = 90;

double AlphaCentroidX(const Image& image) {
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            sum += x * image.At(x, y)[3];
            weight += image.At(x, y)[3];
        }
    return weight > 0 ? sum / weight : -1;
}

// Pixels within `radius` (Chebyshev) of a pixel that is neither fully opaque nor fully
// transparent, or of an opaque/transparent boundary: the silhouette edge of `image`.
std::vector<bool> EdgeZone(const Image& image, int radius) {
    std::vector<bool> edge(image.width * image.height, false);
    auto alpha = [&](int x, int y) { return image.At(x, y)[3]; };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            bool boundary = alpha(x, y) > 0 && alpha(x, y) < 255;
            if (x + 1 < image.width) boundary |= (alpha(x, y) == 0) != (alpha(x + 1, y) == 0);
            if (y + 1 < image.height) boundary |= (alpha(x, y) == 0) != (alpha(x, y + 1) == 0);
            if (!boundary) continue;
            for (int dy = -radius; dy <= radius + 1; ++dy)
                for (int dx = -radius; dx <= radius + 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < image.width && v < image.height) edge[v * image.width + u] = true;
                }
        }
    return edge;
}

TEST(AnimatedSample, SameArgumentsGiveTheSamePicture) {
    for (int frame : {0, 17, 75}) {
        for (bool flicker : {false, true}) {
            const Image a = MakeAnimatedSample(kW, kH, frame, 30.0, {flicker});
            const Image b = MakeAnimatedSample(kW, kH, frame, 30.0, {flicker});
            EXPECT_EQ(a.rgba, b.rgba) << "frame " << frame << " flicker " << flicker;
            EXPECT_EQ(a.alpha, qvhost::Alpha::Straight);
            EXPECT_EQ(a.origin, qvhost::Origin::TopLeft);
            EXPECT_EQ(a.width, kW);
            EXPECT_EQ(a.height, kH);
        }
    }
    // The frame rate only maps frames to time: frame 30 at 30 fps is frame 60 at 60 fps.
    EXPECT_EQ(MakeAnimatedSample(kW, kH, 30, 30.0).rgba, MakeAnimatedSample(kW, kH, 60, 60.0).rgba);
}

TEST(AnimatedSample, StandsStillFromTheStillTimeAsTheStillSample) {
    const int still = static_cast<int>(qvtesthost::kAnimatedSampleStillFrom * 25.0);
    const Image reference = qvtesthost::MakeSamplePicture(kW, kH);
    for (int frame : {still, still + 1, still + 13, still + 500}) {
        EXPECT_EQ(MakeAnimatedSample(kW, kH, frame, 25.0).rgba, reference.rgba) << "frame " << frame;
    }
    EXPECT_NE(MakeAnimatedSample(kW, kH, still - 5, 25.0).rgba, reference.rgba) << "still moving shortly before";
}

TEST(AnimatedSample, WalksSidewaysThenSwingsTheArm) {
    // Walking: consecutive frames differ and the centroid moves right by a good part of the
    // frame over the walk.
    double lastX = -1;
    for (int frame = 0; frame <= 60; frame += 10) {
        const Image image = MakeAnimatedSample(kW, kH, frame, 30.0);
        EXPECT_NE(image.rgba, MakeAnimatedSample(kW, kH, frame + 1, 30.0).rgba) << "frame " << frame;
        const double x = AlphaCentroidX(image);
        if (lastX >= 0) {
            EXPECT_GT(x, lastX) << "frame " << frame;
        }
        lastX = x;
    }
    EXPECT_GT(AlphaCentroidX(MakeAnimatedSample(kW, kH, 60, 30.0)) - AlphaCentroidX(MakeAnimatedSample(kW, kH, 0, 30.0)),
              0.2 * kW);
    // Standing and swinging: frames differ only in the upper right quarter (the raised arm).
    const Image a = MakeAnimatedSample(kW, kH, 70, 30.0), b = MakeAnimatedSample(kW, kH, 78, 30.0);
    int changedArm = 0, changedElsewhere = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (std::equal(a.At(x, y), a.At(x, y) + 4, b.At(x, y))) continue;
            (x >= kW / 2 && y < kH / 2 ? changedArm : changedElsewhere)++;
        }
    EXPECT_GT(changedArm, 20);
    EXPECT_EQ(changedElsewhere, 0);
}

TEST(AnimatedSample, FlickerChangesOnlyTheSilhouetteEdge) {
    const int w = 2 * kW, h = 2 * kH;  // limbs wide enough to have an interior
    for (int frame : {10, 100, 101}) {
        const Image plain = MakeAnimatedSample(w, h, frame, 30.0);
        const Image flicker = MakeAnimatedSample(w, h, frame, 30.0, {true});
        const std::vector<bool> edge = EdgeZone(plain, 2);
        int changed = 0, changedOff = 0, opaqueInterior = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t pa = plain.At(x, y)[3], fa = flicker.At(x, y)[3];
                const bool onEdge = edge[y * w + x];
                if (pa != fa) (onEdge ? changed : changedOff)++;
                if (!onEdge && pa == 255) {
                    ++opaqueInterior;
                    EXPECT_EQ(fa, 255) << "interior pixel " << x << "," << y;
                }
            }
        EXPECT_EQ(changedOff, 0) << "frame " << frame;
        EXPECT_GT(changed, 50) << "frame " << frame;
        EXPECT_GT(opaqueInterior, 500);
    }
    // The still performer's edge keeps flickering from frame to frame.
    EXPECT_NE(MakeAnimatedSample(w, h, 100, 30.0, {true}).rgba, MakeAnimatedSample(w, h, 101, 30.0, {true}).rgba);
}

TEST(AnimatedSample, OddArgumentsAreClamped) {
    EXPECT_EQ(MakeAnimatedSample(kW, kH, -7).rgba, MakeAnimatedSample(kW, kH, 0).rgba);
    EXPECT_EQ(MakeAnimatedSample(kW, kH, 12, 0.0).rgba, MakeAnimatedSample(kW, kH, 12, 30.0).rgba);
    EXPECT_EQ(MakeAnimatedSample(kW, kH, 12, -std::numeric_limits<double>::infinity()).rgba, MakeAnimatedSample(kW, kH, 12, 30.0).rgba);
    const Image tiny = MakeAnimatedSample(0, -3, 5);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
}

}  // namespace
