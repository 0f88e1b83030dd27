// The motion pass and the reveal pass against their formulas: motion thresholds from Motion_Sens,
// the warm-up, the trail's per-frame decay and its spread into the four neighbours; the reveal's 3 x 3 count (an isolated changed pixel
// never reveals), its alpha term and its trail, which keeps fading at the slowest decay and the
// highest frame rate.
#include <algorithm>
#include <cmath>

#include "analysis/analysis_controls.h"
#include "analysis/mask_field.h"
#include "analysis/motion_reveal.h"
#include "tests/gl/analysis_support.h"

namespace {

using qvtest::FloatPicture;
using qvtest::Rgba;

constexpr int kFieldW = 24;
constexpr int kFieldH = 12;

float Smoothstep(float e0, float e1, float x) {
    const float t = std::fmin(std::fmax((x - e0) / (e1 - e0), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

class MotionPass : public qvtest::AnalysisPassTest {
protected:
    void SetUp() override {
        AnalysisPassTest::SetUp();
        ASSERT_TRUE(fields_.Ensure(kFieldW, kFieldH, true, false, false, Viewport{}));
    }
    // One frame of the mask-field passes, whose keyed downsample measures the motion.
    void RunMotion(GLuint input, float sens, float decay) {
        const MotionSettings motion{sens, decay};
        RunMaskFieldPasses(programs_, fields_, AnalysisPassTest::Frame(input, kFieldW, kFieldH), MaskFieldSettings{},
                           &motion);
    }
    // One frame of an opaque grey picture of luminance `grey`; returns a texel of the motion field.
    Rgba Frame(float grey, float sens, float decay) {
        qvtest::FloatTexture input(FloatPicture(2 * kFieldW, 2 * kFieldH, {grey, grey, grey, 1}));
        RunMotion(input.Name(), sens, decay);
        ExpectHostState("the motion pass");
        return qvtest::ReadTarget(fields_.motionHist.Current()).At(7, 5);
    }
};

TEST_F(MotionPass, RawMotionFollowsTheSensitivityThreshold) {
    struct Case {
        float sens, change;
    };
    // Thresholds 0.14 (sens 0), 0.0632 (sens 0.6), 0.012 (sens 1); raw reaches 1 at 2.5 x + 0.02.
    const Case cases[] = {{0.0f, 0.10f}, {0.0f, 0.20f}, {0.0f, 0.40f}, {0.6f, 0.06f},
                          {0.6f, 0.12f}, {0.6f, 0.18f}, {1.0f, 0.02f}, {1.0f, 0.06f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sens " << c.sens << " change " << c.change);
        fields_.motionWarm = 2;
        // Warm-up: no raw motion, only the luminance is stored for the next frame.
        EXPECT_EQ(Frame(0.3f, c.sens, 0.0f)[1], 0.0f);
        const Rgba second = Frame(0.3f + c.change, c.sens, 0.0f);
        EXPECT_EQ(second[1], 0.0f);
        EXPECT_NEAR(second[2], 0.3f + c.change, 1e-3f);
        const float thr = 0.14f + (0.012f - 0.14f) * c.sens;
        const float expected = Smoothstep(thr, thr * 2.5f + 0.02f, c.change);
        // The stored luminance is a half float: steep ramps magnify its rounding a little.
        const Rgba third = Frame(0.3f, c.sens, 0.0f);
        EXPECT_NEAR(third[1], expected, 8e-3f);
        EXPECT_EQ(third[0], third[1]) << "with no decay the trail is the raw motion";
        EXPECT_EQ(third[3], 1.0f);
    }
}

TEST_F(MotionPass, TrailFadesByTheDecayPerFrame) {
    const float decay = DecayPerFrame(0.92f, 1.0f / 30.0f);
    EXPECT_NEAR(decay, 0.92f * 0.92f, 1e-6f);
    Frame(0.1f, 0.6f, decay);
    Frame(0.1f, 0.6f, decay);
    EXPECT_NEAR(Frame(0.9f, 0.6f, decay)[0], 1.0f, 1e-3f);
    // A uniform trail: the neighbours hold what the texel holds, so it fades by `decay` per frame.
    float expected = 1.0f;
    for (int i = 0; i < 4; ++i) {
        expected *= decay;
        const Rgba texel = Frame(0.9f, 0.6f, decay);
        EXPECT_EQ(texel[1], 0.0f);
        EXPECT_NEAR(texel[0], expected, 2e-3f);
    }
}

// The trail spreads from the history into the four neighbours of each texel, the border texels
// repeating themselves past the edge: a frame without new motion gives, at every texel,
// decay x (own trail + mean of the four neighbours' trails) / 2.
TEST_F(MotionPass, TrailSpreadsIntoTheFourNeighboursClampedAtTheEdge) {
    FloatPicture history(kFieldW, kFieldH, {0, 0, 0.3f, 1});
    history.Set(7, 5, {1, 0, 0.3f, 1});
    history.Set(8, 5, {0.5f, 0, 0.3f, 1});
    history.Set(0, 0, {0.75f, 0, 0.3f, 1});
    history.Set(kFieldW - 1, kFieldH - 1, {0.25f, 0, 0.3f, 1});
    history.Set(kFieldW - 1, 3, {1, 0, 0.3f, 1});
    qvtest::FillTarget(fields_.motionHist.Current(), history);
    fields_.motionWarm = 0;
    const float decay = 0.9f;
    qvtest::FloatTexture input(FloatPicture(2 * kFieldW, 2 * kFieldH, {0.3f, 0.3f, 0.3f, 1}));
    RunMotion(input.Name(), 0.6f, decay);
    const FloatPicture field = qvtest::ReadTarget(fields_.motionHist.Current());
    auto trail = [&](int x, int y) {
        return history.At(std::clamp(x, 0, kFieldW - 1), std::clamp(y, 0, kFieldH - 1))[0];
    };
    for (int y = 0; y < kFieldH; ++y)
        for (int x = 0; x < kFieldW; ++x) {
            const float nb = 0.25f * (trail(x + 1, y) + trail(x - 1, y) + trail(x, y + 1) + trail(x, y - 1));
            const float expected = decay * (trail(x, y) + nb) * 0.5f;
            ASSERT_NEAR(field.At(x, y)[0], expected, 2e-3f) << "texel " << x << "," << y;
            ASSERT_EQ(field.At(x, y)[1], 0.0f) << "texel " << x << "," << y;
        }
}

class RevealPass : public qvtest::AnalysisPassTest {
protected:
    static constexpr int kSize = 16;
    void SetUp() override {
        AnalysisPassTest::SetUp();
        ASSERT_TRUE(current_.Create(kSize, kSize, GL_RGBA8));
        ASSERT_TRUE(previous_.Create(kSize, kSize, GL_RGBA8));
        ASSERT_TRUE(reveal_.Prepare(kSize, kSize, Viewport{}));
        reveal_.warm = 0;
    }
    void TearDown() override {
        current_.Release();
        previous_.Release();
        reveal_.Release();
        AnalysisPassTest::TearDown();
    }
    // previous: opaque mid grey everywhere; current: the same with `changed` texels set to `now`.
    FloatPicture Run(const std::vector<std::pair<int, int>>& changed, Rgba now, float threshold = 0.074f,
                     float decay = 0.0f) {
        FloatPicture before(kSize, kSize, {0.5f, 0.5f, 0.5f, 1});
        FloatPicture after = before;
        for (auto [x, y] : changed)
            after.Set(x, y, now);
        qvtest::FillTarget(previous_, before);
        qvtest::FillTarget(current_, after);
        reveal_.Run(Frame(0, kSize, kSize), current_, previous_, 0, threshold, decay);
        ExpectHostState("the reveal pass");
        return qvtest::ReadTarget(reveal_.revealTex.Current());
    }
    static float MaxRaw(const FloatPicture& field) {
        float most = 0;
        for (int y = 0; y < field.height; ++y)
            for (int x = 0; x < field.width; ++x)
                most = std::fmax(most, field.At(x, y)[1]);
        return most;
    }

    RenderTarget current_, previous_;
    RevealField reveal_;
};

TEST_F(RevealPass, AnIsolatedChangedPixelNeverReveals) {
    EXPECT_EQ(MaxRaw(Run({{8, 8}}, {1, 1, 1, 1})), 0.0f);
    EXPECT_EQ(MaxRaw(Run({{2, 2}, {8, 8}, {13, 5}}, {0, 0, 0, 1})), 0.0f);
}

TEST_F(RevealPass, FiveChangedPixelsInAWindowReveal) {
    const FloatPicture plus = Run({{8, 8}, {7, 8}, {9, 8}, {8, 7}, {8, 9}}, {1, 1, 1, 1});
    EXPECT_EQ(plus.At(8, 8)[1], 1.0f);
    EXPECT_EQ(plus.At(8, 8)[0], 1.0f);
    EXPECT_EQ(plus.At(2, 2)[1], 0.0f);
    // Three changed pixels in a row: 3 in the window, between 2.5 and 5.
    const FloatPicture row = Run({{7, 8}, {8, 8}, {9, 8}}, {1, 1, 1, 1});
    EXPECT_NEAR(row.At(8, 8)[1], Smoothstep(2.5f, 5.0f, 3.0f), 1.0f / 255);
}

TEST_F(RevealPass, AlphaChangeAloneCountsAndWarmUpHoldsItBack) {
    // Black pixels that lose alpha: the luminance of the premultiplied colour stays 0.
    std::vector<std::pair<int, int>> block;
    for (int y = 6; y <= 10; ++y)
        for (int x = 6; x <= 10; ++x)
            block.push_back({x, y});
    auto blackBlock = [&](float alphaDrop, float threshold) {
        FloatPicture before(kSize, kSize, {0, 0, 0, 1});
        FloatPicture after = before;
        for (auto [x, y] : block)
            after.Set(x, y, {0, 0, 0, 1 - alphaDrop});
        qvtest::FillTarget(previous_, before);
        qvtest::FillTarget(current_, after);
        reveal_.Run(Frame(0, kSize, kSize), current_, previous_, 0, threshold, 0.0f);
        return qvtest::ReadTarget(reveal_.revealTex.Current()).At(8, 8)[1];
    };
    EXPECT_EQ(blackBlock(0.2f, 0.14f), 1.0f);   // 0.2 x 0.8 = 0.16 >= 0.14
    EXPECT_EQ(blackBlock(0.15f, 0.14f), 0.0f);  // 0.12 < 0.14
    reveal_.warm = 2;
    EXPECT_EQ(blackBlock(0.5f, 0.14f), 0.0f);
    reveal_.warm = 0;
    reveal_.Run(Frame(0, kSize, kSize), current_, previous_, 1, 0.14f, 0.0f);  // the stabiliser still warming up
    EXPECT_EQ(qvtest::ReadTarget(reveal_.revealTex.Current()).At(8, 8)[1], 0.0f);
}

TEST_F(RevealPass, TrailSpreadsAndDecays) {
    std::vector<std::pair<int, int>> block;
    for (int y = 4; y <= 12; ++y)
        for (int x = 4; x <= 12; ++x)
            block.push_back({x, y});
    const float decay = 0.8f;
    FloatPicture last = Run(block, {1, 1, 1, 1}, 0.074f, decay);
    EXPECT_EQ(last.At(8, 8)[0], 1.0f);
    for (int frame = 0; frame < 3; ++frame) {
        const FloatPicture next = Run({}, {1, 1, 1, 1}, 0.074f, decay);
        for (auto [x, y] : std::vector<std::pair<int, int>>{{8, 8}, {4, 8}, {2, 8}}) {
            const float hb = 0.5f * last.At(x, y)[0] + 0.125f * (last.At(x + 2, y)[0] + last.At(x - 2, y)[0] +
                                                                 last.At(x, y + 2)[0] + last.At(x, y - 2)[0]);
            EXPECT_NEAR(next.At(x, y)[0], hb * decay, 1.5f / 255) << x << "," << y << " frame " << frame;
            EXPECT_EQ(next.At(x, y)[1], 0.0f);
        }
        last = next;
    }
}

TEST_F(RevealPass, TrailKeepsFadingAtTheSlowestDecayAndTheHighestFrameRate) {
    // Motion_Decay at its clamp 0.999 and 240 frames per second: 0.99975 per frame, a step that
    // 8-bit or half-float storage rounds away.
    const float decay = DecayPerFrame(0.999f, 1.0f / 240.0f);
    qvtest::FillTarget(reveal_.revealTex.Current(), FloatPicture(kSize, kSize, {0.6f, 0, 0, 1}));
    double expected = 0.6f;
    for (int frame = 0; frame < 20; ++frame) {
        const FloatPicture next = Run({}, {1, 1, 1, 1}, 0.074f, decay);
        expected *= decay;
        EXPECT_NEAR(next.At(8, 8)[0], expected, 1e-5) << "frame " << frame;
    }
    EXPECT_LT(expected, 0.598) << "the trail must have moved by more than 8-bit steps";
}

}  // namespace
