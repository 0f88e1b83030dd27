// Every input format a host hands over (8-bit, sRGB, half and full float, RGB without
// alpha) at 1 x 1, 16 x 16, odd and padded sizes, and float inputs carrying NaN and infinite
// texels, through plugMain: each frame succeeds without a GL error or a broken host state,
// and the output in a float host framebuffer is a sound premultiplied picture (finite,
// alpha in 0..1, colour not above alpha).
#include <cmath>
#include <string>

#include "testhost/format_texture.h"
#include "tests/case_names.h"
#include "tests/gl/gl_fixture.h"

namespace {

struct MatrixCase {
    int width, height;      // visible
    int hwWidth, hwHeight;  // allocated (0: visible)
    const char* what;
};

const MatrixCase kSizes[] = {
    {1, 1, 0, 0, "1x1"},
    {16, 16, 0, 0, "16x16"},
    {13, 7, 0, 0, "odd13x7"},
    {13, 7, 16, 16, "padded13x7in16x16"},
};

struct FormatCase {
    qvtesthost::InputFormat format;
    MatrixCase size;
    qvtesthost::TexelPattern pattern;
};

std::vector<FormatCase> AllCases() {
    std::vector<FormatCase> cases;
    for (const qvtesthost::InputFormat& f : qvtesthost::InputFormats()) {
        for (const MatrixCase& s : kSizes) {
            cases.push_back({f, s, qvtesthost::TexelPattern::Ramp});
            if (f.isFloat)
                cases.push_back({f, s, qvtesthost::TexelPattern::NonFinite});
        }
    }
    return cases;
}

std::string MatrixName(const ::testing::TestParamInfo<FormatCase>& info) {
    std::string name = std::string(info.param.format.name + 3) + "_" + info.param.size.what;
    if (info.param.pattern == qvtesthost::TexelPattern::NonFinite)
        name += "_NonFiniteTexels";
    return qvtest::CaseName(name);
}

class InputFormatMatrix : public qvtest::PluginTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(InputFormatMatrix, FrameIsSound) {
    const FormatCase& c = GetParam();
    auto input = qvtesthost::FormatTexture::Create(c.format, c.size.width, c.size.height, c.size.hwWidth,
                                               c.size.hwHeight, c.pattern);
    ASSERT_TRUE(input.Valid()) << c.format.name;
    const FFGLTextureStruct record = input.Record();

    // The output size follows the host, not the input: a 24 x 16 host draws any input.
    constexpr int kW = 24, kH = 16;
    auto instance = Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    // A float host framebuffer keeps NaN and values outside 0..1 visible; byte hosts are
    // what every other GL test draws into.
    auto target = qvhost::HostFramebuffer::Create(kW, kH, GL_RGBA32F);
    ASSERT_TRUE(target.Valid());
    for (int frame = 0; frame < 3; ++frame) {  // past the warm-up of the temporal passes
        target.BindForFrame();
        ASSERT_EQ(instance->ProcessFrame(&record, target.Framebuffer()), FF_SUCCESS);
    }
    const std::vector<float> pixels = target.ReadFloat();
    int bad = 0;
    std::string first;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const float r = pixels[i], g = pixels[i + 1], b = pixels[i + 2], a = pixels[i + 3];
        const bool finite = std::isfinite(r) && std::isfinite(g) && std::isfinite(b) && std::isfinite(a);
        const float eps = 1.0f / 255.0f;
        const bool sound = finite && a >= 0.0f && a <= 1.0f + eps && r >= 0.0f && g >= 0.0f && b >= 0.0f &&
                           r <= a + eps && g <= a + eps && b <= a + eps;
        if (!sound && bad++ == 0)
            first = "pixel " + std::to_string(i / 4) + " = (" + std::to_string(r) + ", " + std::to_string(g) + ", " +
                    std::to_string(b) + ", " + std::to_string(a) + ")";
    }
    EXPECT_EQ(bad, 0) << "first unsound " << first;
}

INSTANTIATE_TEST_SUITE_P(HostFormats, InputFormatMatrix, ::testing::ValuesIn(AllCases()), MatrixName);

}  // namespace
