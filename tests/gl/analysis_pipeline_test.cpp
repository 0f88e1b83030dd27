// The analysis inside whole frames of the registered effect, driven in this process through the
// plug-in's dispatcher so its fields can be read back: field re-creation on an aspect change (and
// not on a size change), the analysis clock, the big-output low-pass threshold, and float host
// textures with NaN or infinity that leave no trace in any field or history.
#include <cmath>
#include <limits>
#include <memory>

#include "framework/fx_base.h"
#include "tests/gl/in_process_instance.h"
#include "tests/gl/analysis_support.h"

namespace {

using qvtest::FloatPicture;
using qvtest::InProcessInstance;
using qvtest::Rgba;

class AnalysisPipeline : public qvtest::GLTest {
protected:
    static constexpr int kW = 32, kH = 18;
    // A keyed block with a luminance ramp.
    static FloatPicture Picture(float shift = 0.0f) {
        return FloatPicture::Make(kW, kH, [&](int x, int y) -> Rgba {
            const float a = (x > 8 + shift && x < 22 + shift && y > 3) ? 1.0f : 0.0f;
            const float grey = 0.2f + 0.6f * float(y) / kH;
            return {grey * a, grey * a, grey * a, a};
        });
    }
};

TEST_F(AnalysisPipeline, AspectChangeRecreatesTheFieldsSizeChangeKeepsThem) {
    InProcessInstance instance(64, 36);
    ASSERT_NE(instance.Effect(), nullptr);
    qvtest::FloatTexture input(Picture());
    auto target = qvhost::HostFramebuffer::Create(64, 36);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
    const AnalysisFields& fields = instance.Effect()->GetAnalysisFields();
    EXPECT_EQ(fields.recordedHeight, 270);
    EXPECT_EQ(fields.fieldWarm, 0);
    const GLuint history = fields.fieldHist.targets[0].texture;

    instance.Resize(128, 72);  // same aspect: history kept
    ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
    EXPECT_EQ(fields.fieldHist.targets[0].texture, history);
    EXPECT_EQ(fields.fieldWarm, 0);

    instance.Resize(64, 64);  // new aspect: everything re-created and warming up again
    ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
    EXPECT_EQ(fields.recordedHeight, 480);
    EXPECT_EQ(fields.fieldHist.targets[0].height, 480);
    EXPECT_EQ(fields.fieldWarm, 1);
    EXPECT_EQ(fields.physWarm, 1);
    EXPECT_EQ(fields.motionWarm, 1);
    ExpectHostState("frames of the effect");
}

TEST_F(AnalysisPipeline, AnalysisClockFollowsTheHostTime) {
    InProcessInstance instance(32, 18);
    qvtest::FloatTexture input(Picture());
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    const AnalysisFields& fields = instance.Effect()->GetAnalysisFields();
    struct Step {
        double time;
        float dt;
    };
    const Step steps[] = {{10.0, 1.0f / 60.0f},       {10.0 + 1.0 / 30.0, float(1.0 / 30.0)},
                          {10.0 + 1.0 / 30.0, 1.0f / 60.0f}, {9.0, 1.0f / 60.0f},
                          {9.5, 1.0f / 15.0f},        {9.501, 1.0f / 240.0f}};
    for (const Step& step : steps) {
        instance.SetTime(step.time);
        ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
        EXPECT_NEAR(fields.analysisDt, step.dt, 1e-6f) << "at " << step.time;
    }
}

TEST_F(AnalysisPipeline, LowPassRunsOnlyAboveFourMillionPixels) {
    struct Case {
        int width, height;
        bool lowPass;
    };
    for (const Case& c : {Case{2000, 2000, false}, Case{2001, 2000, true}}) {
        InProcessInstance instance(64, 64);
        qvtest::FloatTexture input(Picture());
        auto target = qvhost::HostFramebuffer::Create(16, 16);
        ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target, c.width, c.height));
        // The low-pass writes alpha 1; the target starts cleared.
        const FloatPicture low = qvtest::ReadTarget(instance.Effect()->GetAnalysisFields().inertiaTarget);
        EXPECT_EQ(low.At(10, 10)[3], c.lowPass ? 1.0f : 0.0f) << c.width << " x " << c.height;
    }
}

TEST_F(AnalysisPipeline, NonFiniteHostTexelsLeaveNoTraceInAnyHistory) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Read through the stabiliser (person scope and the reveal) and straight from the host texture.
    for (float person : {1.0f, 0.0f})
    for (GLenum format : {GLenum(GL_RGBA16F), GLenum(GL_RGBA32F)}) {
        InProcessInstance instance(64, 16);  // a wide viewport keeps the field small: 480 x 120
        instance.Set("Scope", person);
        instance.Set("Motion_Mode", person);
        FloatPicture bad = Picture();
        bad.Set(12, 8, {nan, nan, nan, nan});
        bad.Set(15, 9, {inf, 0, 0, inf});
        bad.Set(3, 3, {1, -inf, 1, 1});
        qvtest::FloatTexture input(bad, format);
        auto target = qvhost::HostFramebuffer::Create(64, 16);
        double time = 1.0;
        for (int i = 0; i < 4; ++i, time += 1.0 / 60.0) {
            instance.SetTime(time);
            ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
        }
        for (int i = 0; i < 6; ++i, time += 1.0 / 60.0) {
            input.Upload(Picture(float(i)));
            instance.SetTime(time);
            ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
        }
        const AnalysisFields& fields = instance.Effect()->GetAnalysisFields();
        const RenderTarget* histories[] = {&fields.fieldHist.targets[0], &fields.fieldHist.targets[1],
                                           &fields.motionHist.targets[0], &fields.motionHist.targets[1],
                                           &fields.physTexPair[0],      &fields.physTexPair[1],
                                           &fields.physVTexPair[0],     &fields.physVTexPair[1],
                                           &fields.fieldDown,           &fields.fieldBlurTmp};
        for (const RenderTarget* history : histories)
            EXPECT_TRUE(qvtest::AllFinite(qvtest::ReadTarget(*history)));
    }
    ExpectHostState("frames with non-finite input");
}

}  // namespace
