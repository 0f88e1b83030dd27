// Quor Alpha's outputs and key controls on masks the test controls, checked on real pixels
// against arithmetic done here: Cut Out is the premultiplied picture times the key (its alpha the
// picture's alpha times the key), Matte is the key white on black and opaque, Check is the
// picture opaque with the keyed part marked; threshold and softness shape the key as a
// smoothstep of the probability, Grow moves its edge by the stated pixels of a 1080-line
// picture, Invert swaps inside and outside, Steadiness holds the key over frames, and a still
// picture gives a still key.
#include <algorithm>
#include <cmath>

#include "tests/keyer/alpha_fixture.h"

namespace {

using qvtest::AlphaTest;
using qvtest::PixelAt;
using qvtest::SyntheticScene;

constexpr int kW = 192;
constexpr int kH = 108;

// A person box over the middle third of the picture, of probability p.
SyntheticScene Standing(float probability = 1.0f) {
    SyntheticScene scene;
    scene.people.push_back({0.5f, 0.5f, 1.0f / 6.0f, 0.4f, probability, true});
    return scene;
}

float SmoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

class KeyerOutputs : public AlphaTest {
protected:
    // Frames of a flat grey picture (straight alpha `alpha`) with the whole picture as the one
    // view, so every frame sees the scene as it is now.
    std::vector<float> Run(SyntheticScene& scene, std::initializer_list<std::pair<const char*, float>> values,
                           const char* output, int frames = 3, uint8_t grey = 200, uint8_t alpha = 255) {
        auto instance = InstantiateWith(&scene, kW, kH);
        EXPECT_NE(instance, nullptr);
        if (!instance)
            return {};
        EXPECT_TRUE(instance->SetParameter("Framing", "Whole Picture"));
        EXPECT_TRUE(instance->SetParameter("Output", output));
        EXPECT_TRUE(instance->SetParameter("Steadiness", 0.0f));
        for (const auto& [name, value] : values)
            EXPECT_TRUE(instance->SetParameter(name, value));
        auto input = qvhost::InputTexture::Create(qvtest::FlatPicture(kW, kH, grey, alpha));
        auto target = qvhost::HostFramebuffer::Create(kW, kH);
        for (int frame = 0; frame < frames; ++frame)
            EXPECT_TRUE(instance->ProcessFrame(input, target));
        return target.ReadFloat();
    }
};

struct OutputCase {
    const char* output;
    bool invert;
    float inside[4];   // expected at the person's centre
    float outside[4];  // expected in a corner
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.output << (c.invert ? " inverted" : "");
}

class KeyerOutputArithmetic : public KeyerOutputs, public ::testing::WithParamInterface<OutputCase> {};

// The picture: grey 200 at straight alpha 128, so premultiplied 100.4 / 255 and alpha 128 / 255.
constexpr float kPremultipliedGrey = 200.0f * 128.0f / 255.0f / 255.0f;
constexpr float kAlpha = 128.0f / 255.0f;

TEST_P(KeyerOutputArithmetic, InsideAndOutsideThePerson) {
    const OutputCase c = GetParam();
    SyntheticScene scene = Standing();
    const auto pixels = Run(scene, {{"Invert", c.invert ? 1.0f : 0.0f}}, c.output, 3, 200, 128);
    ASSERT_FALSE(pixels.empty());
    const float* inside = PixelAt(pixels, kW, kW / 2, kH / 2);
    const float* outside = PixelAt(pixels, kW, 5, 5);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(inside[k], c.inside[k], 1.5f / 255.0f) << "inside, channel " << k;
        EXPECT_NEAR(outside[k], c.outside[k], 1.5f / 255.0f) << "outside, channel " << k;
    }
}

constexpr float kG = kPremultipliedGrey;
// Check: what is not keyed is the picture darkened (0.45), what is keyed half tinted green.
constexpr float kDark = kG * 0.45f;

INSTANTIATE_TEST_SUITE_P(
    Outputs, KeyerOutputArithmetic,
    ::testing::Values(OutputCase{"Cut Out", false, {kG, kG, kG, kAlpha}, {0, 0, 0, 0}},
                      OutputCase{"Cut Out", true, {0, 0, 0, 0}, {kG, kG, kG, kAlpha}},
                      OutputCase{"Matte", false, {1, 1, 1, 1}, {0, 0, 0, 1}},
                      OutputCase{"Matte", true, {0, 0, 0, 1}, {1, 1, 1, 1}},
                      OutputCase{"Check", false,
                                 {0.5f * kG + 0.5f * (0.65f * kDark + 0.35f * 0.1f),
                                  0.5f * kG + 0.5f * (0.65f * kDark + 0.35f * 0.85f),
                                  0.5f * kG + 0.5f * (0.65f * kDark + 0.35f * 0.35f), 1},
                                 {kDark, kDark, kDark, 1}}),
    [](const ::testing::TestParamInfo<OutputCase>& c) {
        std::string name = std::string(c.param.output) + (c.param.invert ? "Inverted" : "");
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

struct ThresholdCase {
    float probability, threshold, softness;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << "p" << c.probability << "_threshold" << c.threshold << "_softness" << c.softness;
}

class KeyerThreshold : public KeyerOutputs, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(KeyerThreshold, KeyIsASmoothstepOfTheProbability) {
    const ThresholdCase c = GetParam();
    SyntheticScene scene = Standing(c.probability);
    const auto pixels = Run(scene, {{"Threshold", c.threshold}, {"Softness", c.softness}}, "Matte");
    ASSERT_FALSE(pixels.empty());
    const float half = std::max(c.softness, 0.002f) * 0.5f;
    const float expected = SmoothStep(c.threshold - half, c.threshold + half, c.probability);
    // The probability passes through a half-float key: 1/2048 of it at most.
    const float slope = 1.5f / (2.0f * half);
    EXPECT_NEAR(PixelAt(pixels, kW, kW / 2, kH / 2)[0], expected, 1.0f / 255.0f + slope * c.probability / 2048.0f);
    EXPECT_NEAR(PixelAt(pixels, kW, 5, 5)[0], SmoothStep(c.threshold - half, c.threshold + half, 0.0f), 1.0f / 255.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyerThreshold,
                         ::testing::Values(ThresholdCase{0.6f, 0.5f, 0.2f}, ThresholdCase{0.6f, 0.55f, 0.2f},
                                           ThresholdCase{0.6f, 0.7f, 0.2f}, ThresholdCase{0.3f, 0.25f, 0.5f},
                                           ThresholdCase{0.5f, 0.45f, 0.0f}, ThresholdCase{0.9f, 0.0f, 0.0f},
                                           ThresholdCase{0.3f, 1.0f, 1.0f}));

// Keyed pixels (above one half) along the middle row.
int KeyedAcross(const std::vector<float>& pixels) {
    int count = 0;
    for (int x = 0; x < kW; ++x)
        count += PixelAt(pixels, kW, x, kH / 2)[0] > 0.5f ? 1 : 0;
    return count;
}

TEST_F(KeyerOutputs, GrowMovesTheEdgeByTheStatedPixels) {
    SyntheticScene scene = Standing();
    const int none = KeyedAcross(Run(scene, {}, "Matte"));
    EXPECT_NEAR(none, kW / 3, 2);
    // 40 pixels of a 1080-line picture are 4 of these 108 lines, on each side.
    struct GrowCase {
        float grow;
        int change;
    };
    for (const GrowCase c : {GrowCase{40.0f, 8}, GrowCase{-40.0f, -8}, GrowCase{20.0f, 4}}) {
        SyntheticScene again = Standing();
        EXPECT_NEAR(KeyedAcross(Run(again, {{"Grow", c.grow}}, "Matte")) - none, c.change, 1) << "Grow " << c.grow;
    }
}

TEST_F(KeyerOutputs, SteadinessHoldsTheKeyAfterThePersonLeaves) {
    struct SteadyCase {
        float steadiness;
        float afterOneFrame;  // the key at the centre once the person is gone
    };
    // Steadiness 1 keeps 0.9 of the previous key: 0.9 is far above the edge (keyed), 0 forgets.
    for (const SteadyCase c : {SteadyCase{0.0f, 0.0f}, SteadyCase{1.0f, 1.0f}}) {
        SyntheticScene scene = Standing();
        auto instance = InstantiateWith(&scene, kW, kH);
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->SetParameter("Framing", "Whole Picture"));
        ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
        ASSERT_TRUE(instance->SetParameter("Steadiness", c.steadiness));
        auto input = qvhost::InputTexture::Create(qvtest::FlatPicture(kW, kH, 200));
        auto target = qvhost::HostFramebuffer::Create(kW, kH);
        for (int frame = 0; frame < 30; ++frame)
            ASSERT_TRUE(instance->ProcessFrame(input, target));
        EXPECT_NEAR(PixelAt(target.ReadFloat(), kW, kW / 2, kH / 2)[0], 1.0f, 0.01f);
        scene.people.clear();
        ASSERT_TRUE(instance->ProcessFrame(input, target));
        EXPECT_NEAR(PixelAt(target.ReadFloat(), kW, kW / 2, kH / 2)[0], c.afterOneFrame, 0.01f)
            << "Steadiness " << c.steadiness;
        // 0.9 to the 40th is 0.015: gone.
        for (int frame = 0; frame < 40; ++frame)
            ASSERT_TRUE(instance->ProcessFrame(input, target));
        EXPECT_LT(PixelAt(target.ReadFloat(), kW, kW / 2, kH / 2)[0], 0.01f);
    }
}

TEST_F(KeyerOutputs, StillPictureGivesAStillKeyWhileFollowing) {
    SyntheticScene scene;
    scene.people.push_back({0.38f, 0.45f, 0.06f, 0.3f, 1.0f, false});
    scene.people.push_back({0.62f, 0.5f, 0.05f, 0.25f, 0.8f, false});
    auto instance = InstantiateWith(&scene, kW, kH);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(kW, kH));
    auto target = qvhost::HostFramebuffer::Create(kW, kH);
    for (int frame = 0; frame < 60; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    ASSERT_TRUE(Plugin(*instance)->Keyer().GetFramer().Following());
    const auto settled = target.ReadRGBA8();
    const keyer::CropRect crop = Plugin(*instance)->Keyer().GetFramer().FollowCrop();
    for (int frame = 0; frame < 12; ++frame) {
        ASSERT_TRUE(instance->ProcessFrame(input, target));
        EXPECT_EQ(target.ReadRGBA8(), settled) << "frame " << frame << " after settling";
    }
    EXPECT_EQ(Plugin(*instance)->Keyer().GetFramer().FollowCrop().u0, crop.u0);
    EXPECT_EQ(Plugin(*instance)->Keyer().GetFramer().FollowCrop().v1, crop.v1);
}

}  // namespace
