// The input stabiliser: when it runs (and when it restarts its warm-ups), its first two frames
// passing the input alpha, small alpha changes followed at the floor rate and large ones at once,
// the previous colour where alpha vanishes, and its size under a reduced render scale.
#include "analysis/input_stabiliser.h"
#include "tests/gl/analysis_support.h"

namespace {

using qvtest::FloatPicture;
using qvtest::Rgba;

// The table drives Decide with the three inputs it depends on here: person scope, smoothing and a
// wanted reveal. Smoothing counts only together with person scope, while a wanted reveal is enough
// by itself, even at Edge_Smooth 0.
TEST(InputStabiliserDecision, RunsForPersonScopeWithSmoothingOrForTheReveal) {
    struct Case {
        const char* name;
        bool person;
        float edgeSmooth;
        bool reveal;
        bool runs;
    };
    // The 0.001 row shows that a tiny smoothing value counts as none, so the test for smoothing is
    // a threshold rather than a comparison with zero.
    const Case cases[] = {
        {"full frame, no reveal", false, 0.8f, false, false},
        {"person, smoothing", true, 0.8f, false, true},
        {"person, no smoothing", true, 0.001f, false, false},
        {"full frame, reveal", false, 0.8f, true, true},
        {"full frame, reveal without smoothing", false, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        // Fresh objects for each row, because Decide remembers whether the pass was active in the
        // frame before.
        InputStabiliser stabiliser;
        RevealField reveal;
        AnalysisControls controls;
        controls.personScope = c.person;
        controls.edgeSmooth = c.edgeSmooth;
        controls.revealWanted = c.reveal;
        EXPECT_EQ(stabiliser.Decide(controls, reveal), c.runs) << c.name;
        EXPECT_EQ(stabiliser.active, c.runs) << c.name;
        EXPECT_EQ(stabiliser.revealActive, c.runs && c.reveal) << c.name;
    }
}

// Decide draws nothing, so the test writes warm = 0 by hand to stand for a finished warm-up. A
// pass that starts after a frame without it must go back to 2, and one that runs on must stay at
// 0.
TEST(InputStabiliserDecision, RestartingPassesWarmUpAgain) {
    InputStabiliser stabiliser;
    RevealField reveal;
    AnalysisControls smoothing;  // person scope, Edge_Smooth 0.8
    AnalysisControls revealing = smoothing;
    revealing.revealWanted = true;
    AnalysisControls off = smoothing;
    off.personScope = false;

    ASSERT_TRUE(stabiliser.Decide(smoothing, reveal));
    stabiliser.warm = 0;
    reveal.warm = 0;
    ASSERT_TRUE(stabiliser.Decide(smoothing, reveal));
    EXPECT_EQ(stabiliser.warm, 0) << "running on keeps the warm-up done";
    ASSERT_TRUE(stabiliser.Decide(revealing, reveal));
    EXPECT_EQ(stabiliser.warm, 0);
    EXPECT_EQ(reveal.warm, 2) << "the reveal starts after a frame without it";
    reveal.warm = 0;
    // This frame switches the stabiliser off. Without it the next Decide would be running on, and
    // warm would stay 0 as it did above.
    ASSERT_FALSE(stabiliser.Decide(off, reveal));
    ASSERT_TRUE(stabiliser.Decide(smoothing, reveal));
    EXPECT_EQ(stabiliser.warm, 2) << "the stabiliser starts after a frame without it";
}

TEST(InputStabiliserSize, HostTextureSizeCappedByAReducedRender) {
    FrameInput input;
    input.hardwareWidth = 1920;
    input.hardwareHeight = 1080;
    int w = 0, h = 0;
    StabiliserSize(input, 0.5f, 960, 540, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // The same 960 x 540 render size is passed again, but at 0.999 the scale counts as full, so
    // the cap is not applied and the host size comes back.
    StabiliserSize(input, 0.999f, 960, 540, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    // A host size of zero must still give a width of at least 1.
    input.hardwareWidth = 0;
    StabiliserSize(input, 1.0f, 16, 16, &w, &h);
    EXPECT_EQ(w, 1);
}

// Run keeps the texture pair and the warm-up count between calls, so within a test each frame
// builds on the ones before it and their order matters.
class InputStabiliserPass : public qvtest::AnalysisPassTest {
protected:
    static constexpr int kW = 16, kH = 8;
    void TearDown() override {
        // Both own GL textures, so they are released before the base fixture is torn down.
        stabiliser_.Release();
        reveal_.Release();
        AnalysisPassTest::TearDown();
    }
    // One run over a uniform host picture (straight colour, alpha); returns the output texel.
    Rgba Run(Rgba straight, float amin) {
        // The pass works on premultiplied colour: straight green at alpha 0.3 goes in as (0, 0.3,
        // 0, 0.3), and the returned texel is premultiplied too.
        const float a = straight[3];
        qvtest::FloatTexture input(FloatPicture(kW, kH, {straight[0] * a, straight[1] * a, straight[2] * a, a}));
        // With an unchanged size this keeps the existing pair, and with it the history of the
        // previous run.
        EXPECT_TRUE(stabiliser_.EnsureTextures(kW, kH, reveal_, Viewport{}));
        stabiliser_.Run(programs_.stabInput, quad_, Viewport{}, input.Name(), amin);
        ExpectHostState("the stabiliser pass");
        return qvtest::ReadTarget(stabiliser_.stabTex.Current()).At(4, 4);
    }
    InputStabiliser stabiliser_;
    RevealField reveal_;
};

TEST_F(InputStabiliserPass, AlphaFollowsSlowlyJumpsAtOnceAndKeepsTheLastColour) {
    const float amin = 0.28f;  // Edge_Smooth 0.8 at 60 frames per second
    const float step = 1.0f / 255;
    // The first two frames pass the input alpha.
    EXPECT_NEAR(Run({0, 1, 0, 0.3f}, amin)[3], 0.3f, step);
    EXPECT_NEAR(Run({1, 0, 0, 0.9f}, amin)[3], 0.9f, step);
    // A change below 0.1 is followed by amin; colour is the current one.
    const Rgba slow = Run({0, 0, 1, 0.95f}, amin);
    // 0.9 + 0.05 * 0.28 = 0.914. The tolerance of about 0.006 tells this apart from both the old
    // alpha 0.9 and the input 0.95. Blue equals alpha because the straight blue is 1.
    const float expected = 0.9f + 0.05f * amin;
    EXPECT_NEAR(slow[3], expected, 1.5f * step);
    EXPECT_NEAR(slow[2], expected, 1.5f * step);
    EXPECT_NEAR(slow[0], 0.0f, step);
    // A jump of 0.45 or more passes at once; where alpha (nearly) vanished the previous colour stays.
    const Rgba vanished = Run({0, 1, 0, 0.02f}, amin);
    // Alpha falls from about 0.914 to 0.02, far more than 0.45, so it is not smoothed.
    EXPECT_NEAR(vanished[3], 0.02f, step);
    EXPECT_NEAR(vanished[2], 0.02f, step) << "previous colour (blue) times the new alpha";
    EXPECT_NEAR(vanished[1], 0.0f, step);
}

TEST_F(InputStabiliserPass, NoSmoothingPassesTheInputThrough) {
    stabiliser_.warm = 0;
    for (Rgba straight : {Rgba{0.2f, 0.4f, 0.8f, 1.0f}, Rgba{0.9f, 0.1f, 0.3f, 0.5f}, Rgba{0.5f, 0.5f, 0.5f, 0.05f}}) {
        const Rgba out = Run(straight, 1.0f);
        // Ends the warm-up by hand, so that the following frames pass through because amin is 1
        // and not because they are first frames.
        stabiliser_.warm = 0;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[c], straight[c] * straight[3], 1.0f / 255);
        EXPECT_NEAR(out[3], straight[3], 1.0f / 255);
    }
}

// The first EnsureTextures call with an equal size must change nothing; the second doubles only
// the width, which is enough to replace the pair.
TEST_F(InputStabiliserPass, ANewSizeRecreatesThePairAndDropsTheReveal) {
    ASSERT_TRUE(stabiliser_.EnsureTextures(kW, kH, reveal_, Viewport{}));
    // Creates the reveal texture, so that its removal further down can be observed.
    ASSERT_TRUE(reveal_.Prepare(kW, kH, Viewport{}));
    stabiliser_.warm = 0;
    reveal_.warm = 0;
    const GLuint texture = stabiliser_.stabTex.targets[0].texture;
    ASSERT_TRUE(stabiliser_.EnsureTextures(kW, kH, reveal_, Viewport{}));
    EXPECT_EQ(stabiliser_.stabTex.targets[0].texture, texture);
    EXPECT_TRUE(reveal_.revealTex.Exists());

    ASSERT_TRUE(stabiliser_.EnsureTextures(kW * 2, kH, reveal_, Viewport{}));
    // The width is compared instead of the texture name, since GL may hand out a deleted name
    // again.
    EXPECT_EQ(stabiliser_.stabTex.targets[0].width, kW * 2);
    EXPECT_FALSE(reveal_.revealTex.Exists());
    // New textures hold no history, so both warm-ups start over.
    EXPECT_EQ(stabiliser_.warm, 2);
    EXPECT_EQ(reveal_.warm, 2);
    ExpectHostState("re-creating the stabiliser");
}

}  // namespace
