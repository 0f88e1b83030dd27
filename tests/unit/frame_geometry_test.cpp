// Frame sizes: analysis field height, render scale and render size.
#include <gtest/gtest.h>

#include <limits>

#include "effects/imag_vantor.h"
#include "gl/frame_geometry.h"

namespace {

using namespace frame_geometry;

struct ScaleCase {
    float option;  // 0 Auto, 1 Full, 2 75%, 3 50%
    int width, height;
    float scale;
    int renderWidth, renderHeight;
};

class RenderScale : public ::testing::TestWithParam<ScaleCase> {};

// The scale is checked before the sides, and the sides are computed from the returned scale, so a
// wrong scale usually fails all the checks.
TEST_P(RenderScale, ScaleAndRenderSize) {
    const ScaleCase& c = GetParam();
    const float scale = ChooseRenderScale(c.option, c.width, c.height);
    EXPECT_FLOAT_EQ(scale, c.scale);
    EXPECT_EQ(RenderSide(c.width, scale), c.renderWidth);
    EXPECT_EQ(RenderSide(c.height, scale), c.renderHeight);
}

// Auto brings a frame that is too large down to the area of 3840 x 2160. For 5120 x 2880 that is
// sqrt(8294400 / 14745600) = 0.75. The minimum side applies after scaling: 20 * 0.5 = 10 becomes
// 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderScale,
    ::testing::Values(ScaleCase{0, 1920, 1080, 1.0f, 1920, 1080},    // Auto: full size
                      ScaleCase{0, 4096, 2160, 1.0f, 4096, 2160},    // 8.8 Mpx still full size
                      ScaleCase{0, 5120, 2880, 0.75f, 3840, 2160},   // capped at about 4K
                      ScaleCase{0, 7680, 4320, 0.5f, 3840, 2160},
                      ScaleCase{0, 0, 0, 1.0f, 16, 16},              // nothing to scale
                      ScaleCase{1, 7680, 4320, 1.0f, 7680, 4320},    // Full never scales
                      ScaleCase{2, 1920, 1080, 0.75f, 1440, 810},
                      ScaleCase{3, 1920, 1080, 0.5f, 960, 540},
                      ScaleCase{3, 20, 20, 0.5f, 16, 16},            // minimum side
                      ScaleCase{2.6f, 100, 100, 0.5f, 50, 50},       // nearest option index
                      ScaleCase{1.49f, 7680, 4320, 1.0f, 7680, 4320},
                      ScaleCase{-0.6f, 7680, 4320, 0.5f, 3840, 2160},  // not an option: Auto
                      ScaleCase{std::numeric_limits<float>::quiet_NaN(), 7680, 4320, 0.5f, 3840, 2160}));

// The scale jumps at the limit instead of easing down from 1, since the target area is smaller
// than the limit: sqrt(8294400 / 9803161) is just under 0.92.
TEST(FrameGeometry, AutoKeepsFullSizeUpToAbout9_8MegaPixels) {
    EXPECT_FLOAT_EQ(ChooseRenderScale(0, 3130, 3130), 1.0f);  // 9,796,900 px
    EXPECT_LT(ChooseRenderScale(0, 3131, 3131), 0.92f);       // 9,803,161 px
}

// The expected heights are those of a field 480 wide with the frame's aspect: 480 * 1080 / 1920 =
// 270. For 1024 x 1 that would be less than one line, so the minimum of 16 applies.
TEST(FrameGeometry, FieldHeightFollowsAspectWithMinimum) {
    EXPECT_EQ(FieldHeight(1920, 1080), 270);
    EXPECT_EQ(FieldHeight(1080, 1920), 853);  // 853.33
    EXPECT_EQ(FieldHeight(1024, 1), 16);
    EXPECT_EQ(FieldHeight(0, 0), 480);        // both taken as 1
    EXPECT_EQ(FieldHeight(640, 360), 270);
    EXPECT_EQ(FieldHeight(3840, 1601), 200);  // 200.125
}

// Converting NaN or a double beyond int's range to int is undefined in C++, so both need a defined
// result: 0 for NaN and the largest int for 1e300.
TEST(FrameGeometry, RoundingIsHalfAwayFromZeroAndSafe) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(2.49), 2);
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfAway(1e300), std::numeric_limits<int>::max());
}

// At this size Auto gives 0.5, option 2 gives 0.75 and option 1 gives 1, so each SetValue must
// show in the very next call.
TEST(FrameGeometry, EffectReadsRenderScaleByName) {
    IMAG_Vantor effect;
    EXPECT_FLOAT_EQ(effect.ChooseRenderScale(7680, 4320), 0.5f);
    effect.FindParam("Render_Scale")->SetValue(2.0f);
    EXPECT_FLOAT_EQ(effect.ChooseRenderScale(7680, 4320), 0.75f);
    effect.FindParam("Render_Scale")->SetValue(1.0f);
    EXPECT_FLOAT_EQ(effect.ChooseRenderScale(7680, 4320), 1.0f);
}

}  // namespace
