// The quick-start layer's own frame: the effect's program over the bound framebuffer, input 0
// on unit 0, maxUV from the visible and allocated sizes, standard and parameter uniforms.
#include <cmath>

#include "shell/effect.h"
#include "tests/gl/gl_fixture.h"

namespace {

// Passes the input through, tinted by a parameter so the uniform path is exercised too.
class PassThrough : public ffglqs::Effect {
public:
    PassThrough() {
        AddParam(ffglqs::ParamRange::Create("Gain", 1.0f, {0.0f, 4.0f}));
        SetFragmentShader("void main() { fragColor = texture( inputTexture, i_uv ) * Gain; }\n");
    }
};

class QuickStartRender : public qvtest::GLTest {};

TEST_F(QuickStartRender, DrawsTheVisiblePartOfTheInputAndLeavesTheStateAlone) {
    const int before = qvtest::LiveGLObjects();
    {
        PassThrough effect;
        FFGLViewportStruct viewport{0, 0, 16, 8};
        ASSERT_EQ(effect.InitGL(&viewport), FF_SUCCESS);

        const auto picture = qvtest::RampPicture(16, 8);
        const uint8_t red[4] = {255, 0, 0, 255};
        auto input = qvhost::InputTexture::Create(picture, 32, 16, red);
        auto target = qvhost::HostFramebuffer::Create(16, 8);
        FFGLTextureStruct record = input.Record();
        FFGLTextureStruct* inputs[1] = {&record};
        ProcessOpenGLStruct frame{1, inputs, target.Framebuffer()};

        target.BindForFrame();
        const qvtesthost::HostBindings bindings = qvtesthost::CaptureHostBindings();
        ASSERT_EQ(effect.SetFloatParameter(0, 0.5f), FF_SUCCESS);
        EXPECT_EQ(effect.ProcessOpenGL(&frame), FF_SUCCESS);
        EXPECT_TRUE(qvtesthost::CheckContract(bindings, "quick-start frame").empty());
        EXPECT_EQ(effect.GetClock().frame, 1);

        const auto pixels = target.ReadRGBA8();
        const auto expected = qvhost::ToGlLayout(picture).rgba;
        ASSERT_EQ(pixels.size(), expected.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_NEAR(pixels[i], std::round(expected[i] * 0.5), 1) << "byte " << i;

        ProcessOpenGLStruct empty{0, nullptr, target.Framebuffer()};
        EXPECT_EQ(effect.ProcessOpenGL(&empty), FF_FAIL);
        EXPECT_TRUE(qvtesthost::CheckContract(bindings, "quick-start frame without input").empty());
        effect.DeInitGL();
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

}  // namespace
