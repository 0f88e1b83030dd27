// Whole frames through plugMain: direct and reduced-size frames, host state left as found,
// and GL resources that follow the instance's life.
#include <algorithm>
#include <cstdlib>

#include "tests/gl/gl_fixture.h"

namespace {

class FramePipeline : public qvtest::PluginTest {
protected:
    // A frame of the ramp picture at the given render scale option; grain off for stable pixels.
    std::vector<uint8_t> RenderRamp(int width, int height, const char* scale) {
        auto instance = Instantiate(width, height);
        if (!instance)
            return {};
        std::string error;
        EXPECT_TRUE(instance->SetParameter("Render_Scale", std::string(scale), &error)) << error;
        EXPECT_TRUE(instance->SetParameter("Grain", 0.0f));
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(width, height));
        auto target = qvhost::HostFramebuffer::Create(width, height);
        EXPECT_TRUE(instance->ProcessFrame(input, target));
        return target.ReadRGBA8();
    }
};

TEST_F(FramePipeline, HalfScaleFrameCoversTheViewportAndMatchesFullSize) {
    const int width = 64, height = 36;
    const auto full = RenderRamp(width, height, "Full");
    const auto half = RenderRamp(width, height, "50%");
    ASSERT_EQ(full.size(), half.size());
    ASSERT_FALSE(full.empty());
    // Resampling differs most on the outermost ring, where the stretched picture is clamped.
    int worstInside = 0;
    long total = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        const size_t pixel = i / 4;
        const int x = static_cast<int>(pixel % width), y = static_cast<int>(pixel / width);
        if (i % 4 == 3) {
            EXPECT_EQ(half[i], 255) << "pixel " << x << "," << y << " not covered";
        }
        const int difference = std::abs(int(full[i]) - int(half[i]));
        total += difference;
        if (x > 0 && y > 0 && x < width - 1 && y < height - 1)
            worstInside = std::max(worstInside, difference);
    }
    EXPECT_LE(worstInside, 24);
    EXPECT_LE(double(total) / full.size(), 3.0);
}

TEST_F(FramePipeline, EveryKindOfFrameLeavesTheHostStateAlone) {
    // The host checks its context after every call; TearDown asserts it found nothing.
    for (const char* scale : {"Auto", "Full", "75%", "50%"}) {
        auto instance = Instantiate(40, 24);
        ASSERT_NE(instance, nullptr);
        std::string error;
        ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string(scale), &error)) << error;
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(40, 24), 64, 32);
        auto target = qvhost::HostFramebuffer::Create(40, 24);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);  // the host's own clear colour survives our clears
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(instance->ProcessFrame(input, target)) << scale;
        GLfloat clearColour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        EXPECT_EQ(std::vector<GLfloat>(clearColour, clearColour + 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}))
            << scale;
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Above 4 million pixels the main pass reads the pre-filtered inertia field instead of filtering
// per pixel; with no body motion neither may move the picture.
TEST_F(FramePipeline, BigOutputWithoutMotionIsNotDisplaced) {
    const int width = 2560, height = 1600;
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(64, 40));
    auto target = qvhost::HostFramebuffer::Create(width, height);
    std::vector<uint8_t> frames[2];
    for (int i = 0; i < 2; ++i) {
        auto instance = Instantiate(width, height);
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->SetParameter("Grain", 0.0f));
        ASSERT_TRUE(instance->SetParameter("Blur", 0.0f));
        ASSERT_TRUE(instance->SetParameter("Inertia", i == 0 ? 0.0f : 2.0f));
        ASSERT_TRUE(instance->ProcessFrame(input, target));
        frames[i] = target.ReadRGBA8();
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

TEST_F(FramePipeline, PaddedInputTextureGivesTheSamePicture) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Grain", 0.0f));
    // Blurred reads near the picture's edge must not reach into the padding.
    ASSERT_TRUE(instance->SetParameter("Blur", 6.0f));
    const auto picture = qvtest::RampPicture(32, 18);
    auto exact = qvhost::InputTexture::Create(picture);
    const uint8_t red[4] = {255, 0, 0, 255};
    auto padded = qvhost::InputTexture::Create(picture, 64, 32, red);
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    ASSERT_TRUE(instance->ProcessFrame(exact, target));
    const auto fromExact = target.ReadRGBA8();
    ASSERT_TRUE(instance->ProcessFrame(padded, target));
    EXPECT_EQ(target.ReadRGBA8(), fromExact);
}

TEST_F(FramePipeline, ChangingSizesAndScalesLeaveNoGLObjectBehind) {
    const int before = qvtest::LiveGLObjects();
    struct Step {
        int width, height;
        const char* scale;
    } steps[] = {{48, 27, "50%"}, {32, 32, "75%"}, {20, 20, "50%"}, {48, 27, "Full"}, {36, 20, "50%"}};
    {
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(48, 27));
        const int hostObjects = qvtest::LiveGLObjects();
        auto instance = Instantiate(48, 27);
        ASSERT_NE(instance, nullptr);
        auto other = Instantiate(48, 27);  // shares the pool entry while sizes agree
        ASSERT_NE(other, nullptr);
        // The stabiliser and the reveal make targets of their own, re-created with the size.
        std::string error;
        ASSERT_TRUE(instance->SetParameter("Scope", std::string("Person"), &error)) << error;
        ASSERT_TRUE(instance->SetParameter("Motion_Mode", std::string("Motion"), &error)) << error;
        for (const Step& step : steps) {
            ASSERT_TRUE(instance->Resize(step.width, step.height));
            ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string(step.scale), &error)) << error;
            ASSERT_TRUE(other->SetParameter("Render_Scale", std::string("50%"), &error)) << error;
            auto target = qvhost::HostFramebuffer::Create(step.width, step.height);
            EXPECT_TRUE(instance->ProcessFrame(input, target));
            EXPECT_TRUE(other->ProcessFrame(input, target));
        }
        EXPECT_TRUE(instance->Deinstantiate());
        EXPECT_TRUE(other->Deinstantiate());
        EXPECT_EQ(qvtest::LiveGLObjects(), hostObjects);
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

TEST_F(FramePipeline, ReinitialisedInstanceRecreatesItsTargets) {
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    std::vector<uint8_t> first;
    for (int round = 0; round < 2; ++round) {
        auto instance = Instantiate(32, 18);
        ASSERT_NE(instance, nullptr);
        std::string error;
        ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string("50%"), &error)) << error;
        ASSERT_TRUE(instance->SetParameter("Grain", 0.0f));
        ASSERT_TRUE(instance->ProcessFrame(input, target));
        if (round == 0)
            first = target.ReadRGBA8();
        else
            EXPECT_EQ(target.ReadRGBA8(), first);
    }
}

}  // namespace
