// The text of a specialised main program: each switch that is off for the controls (or, for the
// input guard, for the input texture) becomes 0 in the define block, fxInertiaPre, fxInertiaTaps and the folded controls become constants with the exact value
// the uniform would hold, and everything else is the full text unchanged. Keys name every part;
// options enter them as the element their value selects.
#include "framework/main_variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/shader_composition.h"

namespace {

// The full main text of an effect with every switch compiled in, after parameter uniforms.
std::string FullText() {
    EffectShaderFlags flags;
    flags.genericInertia = flags.make3D = flags.motionReveal = true;
    return "uniform float Palette;\nuniform float Volume_3D;\nuniform float Inertia;\n" +
           ComposeMainSource("void main() { fragColor = vec4( Palette ); }", flags);
}

TEST(MainVariantText, SwitchesOffBecomeZeroAndFoldedUniformsConstants) {
    struct Case {
        const char* label;
        MainSwitches switches;
        std::vector<FoldedUniform> folded;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"all on, nine taps", {true, true, true, 0.0f}, {},
         {"#define FX_GENERIC_INERTIA 1\n", "#define FX_MAKE_3D 1\n", "#define FX_MOTION_REVEAL 1\n",
          "#define FX_INPUT_GUARD 1\n", "const float fxInertiaPre = 0.0;\n", "uniform float Palette;\n"},
         {"uniform float fxInertiaPre;"}},
        {"input without padding that clamps", {true, true, true, 0.0f, false}, {},
         {"#define FX_BRAND 0\n#define FX_INPUT_GUARD 0\n"}, {}},
        {"taps from the displacement copy", {true, false, false, 0.0f, true, true}, {},
         {"const float fxInertiaTaps = 1.0;\n", "const float fxInertiaPre = 0.0;\n"}, {"uniform float fxInertiaTaps;"}},
        {"taps from the physics field", {true, false, false, 0.0f, true, false}, {},
         {"const float fxInertiaTaps = 0.0;\n"}, {"uniform float fxInertiaTaps;"}},
        {"default frame", {true, false, false, 1.0f}, {{"Palette", 0.0f}, {"Volume_3D", 0.0f}},
         {"#define FX_GENERIC_INERTIA 1\n", "#define FX_MAKE_3D 0\n", "#define FX_MOTION_REVEAL 0\n",
          "const float fxInertiaPre = 1.0;\n", "const float Palette = 0.0;\n", "const float Volume_3D = 0.0;\n"},
         {"uniform float Palette;", "uniform float Volume_3D;"}},
        {"inertia off keeps the uniform it no longer reads", {false, true, false, 0.0f}, {{"Palette", 3.0f}},
         {"#define FX_GENERIC_INERTIA 0\n", "uniform float fxInertiaPre;\n", "const float Palette = 3.0;\n",
          "uniform float Inertia;\n"},
         {}},
        {"an odd value reads back exactly", {true, true, true, 0.0f}, {{"Volume_3D", 0.1f}},
         {"const float Volume_3D = 0.100000001;\n"}, {}},
        {"a control the text lacks changes nothing", {true, true, true, 0.0f}, {{"Missing", 1.0f}}, {}, {"Missing"}},
    };
    const std::string full = FullText();
    for (const Case& c : cases) {
        MainVariantKey key{c.switches, c.folded};
        const std::string text = SpecialiseMainSource(full, key);
        for (const std::string& piece : c.present)
            EXPECT_NE(text.find(piece), std::string::npos) << c.label << ": " << piece;
        for (const std::string& piece : c.absent)
            EXPECT_EQ(text.find(piece), std::string::npos) << c.label << ": " << piece;
        // Only the define block and declarations change: the wrapper main is the same text.
        const size_t wrapper = full.find("void main()\n{");
        ASSERT_NE(wrapper, std::string::npos);
        EXPECT_NE(text.find(full.substr(wrapper)), std::string::npos) << c.label;
    }
}

TEST(MainVariantText, KeysTellEveryPartApart) {
    const MainVariantKey base{{true, false, false, 0.0f}, {{"Palette", 0.0f}}};
    MainVariantKey palette = base;
    palette.folded[0].value = 1.0f;
    MainVariantKey studio = base;
    studio.switches.studio3D = true;
    MainVariantKey prefiltered = base;
    prefiltered.switches.inertiaPrefiltered = 1.0f;
    MainVariantKey unfolded = base;
    unfolded.folded.clear();
    MainVariantKey unguarded = base;
    unguarded.switches.inputGuard = false;
    MainVariantKey copiedTaps = base;
    copiedTaps.switches.inertiaTaps = true;
    for (const MainVariantKey* other : {&palette, &studio, &prefiltered, &unfolded, &unguarded, &copiedTaps})
        EXPECT_NE(base.Text(), other->Text());
    EXPECT_EQ(base.Text(), MainVariantKey(base).Text());
}

// Options fold as the element int( value + 0.5 ) selects, ranges as they are.
TEST(MainVariantText, OptionsFoldAsTheElementTheySelect) {
    struct Case {
        float value;
        bool option;
        float folded;
    };
    const Case cases[] = {{1.0f, true, 1.0f},  {1.2f, true, 1.0f},  {1.49f, true, 1.0f}, {1.5f, true, 2.0f},
                          {2.7f, true, 3.0f},  {-0.7f, true, 0.0f}, {0.3f, false, 0.3f}, {0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        const float folded = FoldedValue(c.value, c.option);
        EXPECT_EQ(folded, c.folded) << c.value;
        EXPECT_FALSE(std::signbit(folded)) << c.value << ": -0 would make a key of its own";
    }
}

}  // namespace
