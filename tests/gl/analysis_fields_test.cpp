// The field-size analysis targets: created together, re-created on a size change, started
// with neutral contents, released without leftovers.
#include <array>
#include <vector>

#include "analysis/analysis_fields.h"
#include "tests/gl/gl_fixture.h"

namespace {

// Drives AnalysisFields directly, without an effect instance or any render pass, and checks it
// through its public targets and counters. The first test is one sequence in which each step
// relies on what the previous one left: create, ask again at the same size, change only the
// height, then release. The second creates the fields with the three optional flags off.
class AnalysisFieldsTest : public qvtest::GLTest {
protected:
    // Reads back the whole level, because glGetTexImage cannot fetch a region, hence a buffer of
    // width x height x 4 floats. Only the first texel is returned, so it stands for the whole
    // target only where the contents are uniform.
    static std::array<float, 4> FirstTexel(const RenderTarget& target) {
        std::vector<float> pixels(static_cast<size_t>(target.width) * target.height * 4);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return {pixels[0], pixels[1], pixels[2], pixels[3]};
    }
};

TEST_F(AnalysisFieldsTest, EnsureCreatesNeutralFieldsOncePerSize) {
    const int before = qvtest::LiveGLObjects();
    const Viewport host{0, 0, 0, 0};
    AnalysisFields fields;
    ASSERT_TRUE(fields.Ensure(480, 20, true, true, true, host));
    ExpectHostState("creating the fields");

    const RenderTarget* all[] = {&fields.fieldDown,         &fields.fieldBlurTmp,      &fields.fieldHist.targets[0],
                                 &fields.fieldHist.targets[1], &fields.motionHist.targets[0],
                                 &fields.motionHist.targets[1], &fields.physTexPair[0], &fields.physTexPair[1],
                                 &fields.physVTexPair[0],   &fields.physVTexPair[1],   &fields.inertiaTarget};
    for (const RenderTarget* target : all) {
        EXPECT_TRUE(target->Exists());
        EXPECT_EQ(target->width, 480);
        EXPECT_EQ(target->height, 20);
        // The blur's inputs hold two channels, the fields all four.
        const bool blurInput = target == &fields.fieldDown || target == &fields.fieldBlurTmp;
        EXPECT_EQ(target->internalFormat, blurInput ? GL_RG16F : GL_RGBA16F);
    }
    // Exact comparison works because half floats represent 0 and 1 without rounding.
    EXPECT_EQ(FirstTexel(fields.fieldHist.Current()), (std::array<float, 4>{1, 1, 1, 0}));
    EXPECT_EQ(FirstTexel(fields.motionHist.Current()), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(FirstTexel(fields.CurrentPhysics()), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(FirstTexel(fields.inertiaTarget), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(fields.physWarm, 2);
    EXPECT_EQ(fields.lastAnalysisTime, -1.0);

    const GLuint texture = fields.fieldDown.texture;
    EXPECT_TRUE(fields.Ensure(480, 20, true, true, true, host));
    EXPECT_EQ(fields.fieldDown.texture, texture);  // same size: nothing re-created

    // Zeroed by hand so that the 2 expected below can only come from the re-creation, not from the
    // first Ensure.
    fields.fieldWarm = 0;
    ASSERT_TRUE(fields.Ensure(480, 30, true, true, true, host));
    EXPECT_EQ(fields.fieldDown.height, 30);
    EXPECT_EQ(fields.fieldWarm, 2);

    // Released explicitly because fields is still in scope when the live objects are counted
    // against the starting figure.
    fields.Release();
    ExpectHostState("releasing the fields");
    EXPECT_EQ(fields.recordedWidth, 0);
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

TEST_F(AnalysisFieldsTest, OptionalTargetsFollowTheEffect) {
    AnalysisFields fields;
    ASSERT_TRUE(fields.Ensure(480, 16, false, false, false, Viewport{}));
    EXPECT_FALSE(fields.motionHist.Exists());
    EXPECT_FALSE(fields.inertiaTarget.Exists());
    // The physics pair exists even with all three flags off.
    EXPECT_TRUE(fields.physTexPair[1].Exists());
    fields.Release();
}

}  // namespace
