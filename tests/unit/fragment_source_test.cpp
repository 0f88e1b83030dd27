// Generated fragment text: standard header, input declarations, one uniform per parameter.
#include <gtest/gtest.h>

#include <string>

#include "shaders/quickstart.h"
#include "shell/effect.h"
#include "shell/param_uniforms.h"

namespace {

using ffglqs::Param;
using ffglqs::ParamOption;
using ffglqs::ParamRange;

// The using-declaration makes AddParam public in this subclass, so a test can declare parameters
// from outside without a real effect.
class GeneratingEffect : public ffglqs::Effect {
public:
    using ffglqs::Effect::AddParam;
};

// Thirteen parameters go in and seven uniforms are expected, because colour groups share one
// declaration and the buffer gets none. The whole text is compared, so a stray space or a changed
// order fails too.
TEST(FragmentSource, HeaderThenOneDeclarationPerUniformInHostOrder) {
    GeneratingEffect effect;
    effect.AddParam(ParamRange::Create("Blur", 3.0f, {0.0f, 12.0f}));
    effect.AddParam(ParamOption::Create("Palette", {{"a"}, {"b"}}, 0));
    // Red, green and blue added in a row merge into one vec3 that takes the first one's name. Hue,
    // saturation, brightness and alpha merge into a vec4 named Hue in the same way.
    effect.AddParam(Param::Create("Red", FF_TYPE_RED));
    effect.AddParam(Param::Create("Green", FF_TYPE_GREEN));
    effect.AddParam(Param::Create("Blue", FF_TYPE_BLUE));
    effect.AddParam(Param::Create("Hue", FF_TYPE_HUE));
    effect.AddParam(Param::Create("Sat", FF_TYPE_SATURATION));
    effect.AddParam(Param::Create("Bri", FF_TYPE_BRIGHTNESS));
    effect.AddParam(Param::Create("Alpha", FF_TYPE_ALPHA));
    effect.AddParam(Param::Create("Toggle", FF_TYPE_BOOLEAN));
    effect.AddParam(Param::Create("Fire", FF_TYPE_EVENT));
    effect.AddParam(Param::Create("Spectrum", FF_TYPE_BUFFER));
    effect.AddParam(Param::Create("LoneGreen", FF_TYPE_GREEN));  // not a triple: a float

    const std::string expected = std::string(kStandardFragmentHeader) + kEffectInputDeclarations +
                                 "uniform float Blur;\n"
                                 "uniform float Palette;\n"
                                 "uniform vec3 Red;\n"
                                 "uniform vec4 Hue;\n"
                                 "uniform bool Toggle;\n"
                                 "uniform bool Fire;\n"
                                 "uniform float LoneGreen;\n"
                                 "void main(){}";
    EXPECT_EQ(effect.BuildFragmentSource("void main(){}"), expected);
}

// The literal is spelled out here because the test above builds its expectation from the header
// constants and would follow any change to them.
TEST(FragmentSource, HeaderIsExact) {
    GeneratingEffect effect;
    EXPECT_EQ(effect.BuildFragmentSource(""),
              "\n\t\t#version 410 core\n\t\tout vec4 fragColor;\n\t\tuniform vec2 resolution;\n\t\tuniform float time;"
              "\n\t\tuniform float deltaTime;\n\t\tuniform int frame;\n\t\tuniform float bpm;\n\t\tuniform float phase;\n\t"
              "\n\t\tin vec2 i_uv;\n\t\tuniform sampler2D inputTexture;\n\t");
}

TEST(FragmentSource, IncludedSnippetsFollowTheUniformsInIdOrder) {
    GeneratingEffect effect;
    effect.AddParam(ParamRange::Create("Amount", 0.5f, {0.0f, 1.0f}));
    // The ids are requested out of order and one of them twice. The text must still hold random
    // before simplex3d, and random once.
    effect.Include(2);
    effect.Include(0);
    effect.Include(0);
    const std::string source = effect.BuildFragmentSource("// effect");
    // This position needs no npos check: npos is the largest size_t, so a missing uniform fails
    // the less-than comparison with random.
    const size_t uniform = source.find("uniform float Amount;");
    const size_t random = source.find("float random( uvec2 x )");
    const size_t simplex = source.find("float simplex3d( vec3 p )");
    ASSERT_NE(random, std::string::npos);
    ASSERT_NE(simplex, std::string::npos);
    EXPECT_LT(uniform, random);
    EXPECT_LT(random, simplex);
    EXPECT_EQ(source.find("float random( uvec2 x )", random + 1), std::string::npos);  // included once
    EXPECT_EQ(source.substr(source.size() - 9), "// effect");
}

// Hue is a fraction of a full turn, so 1/3 is green and 2/3 is blue.
struct HsvCase {
    float h, s, v;
    float r, g, b;
};

class HsvToRgbCases : public ::testing::TestWithParam<HsvCase> {};

// The tolerance is needed because hues such as 1/3 have no exact float value.
TEST_P(HsvToRgbCases, StandardConversionWithHueOneAsZero) {
    const HsvCase& c = GetParam();
    float r, g, b;
    ffglqs::HsvToRgb(c.h, c.s, c.v, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-5f);
    EXPECT_NEAR(g, c.g, 1e-5f);
    EXPECT_NEAR(b, c.b, 1e-5f);
}

// In the last case hue 0.9 is 5.4 sixths of a turn, so it lies 0.4 into the last sector. Red stays
// at 1, green is 1 - 0.5 = 0.5 and blue is 1 - 0.5 * 0.4 = 0.8. With zero saturation the hue has
// no effect and all channels equal the value.
INSTANTIATE_TEST_SUITE_P(Cases, HsvToRgbCases,
                         ::testing::Values(HsvCase{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
                                           HsvCase{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
                                           HsvCase{1.0f / 3.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                                           HsvCase{2.0f / 3.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f},
                                           HsvCase{0.5f, 0.0f, 0.8f, 0.8f, 0.8f, 0.8f},
                                           HsvCase{0.9f, 0.5f, 1.0f, 1.0f, 0.5f, 0.8f}));

}  // namespace
