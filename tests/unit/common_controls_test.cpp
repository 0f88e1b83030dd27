// The parameter list FXBase builds: the effect's own controls, then the common ones with
// their defaults, ranges, labels and conditions; and the flags derived from the effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/imag_vantor.h"
#include "framework/fx_base.h"

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

// A configurable effect for the set-up rules.
class SetupProbe : public FXBase {
public:
    // The effect's own controls go in before SetupEffect, which appends the common ones after
    // them, so Amount has index 0 in every probe.
    SetupProbe(const std::string& text, int make3D, int autoMaterial, int maskPreset, bool ownMotionSens = false) {
        AddParam(ParamRange::Create("Amount", 0.5f, {0.0f, 1.0f}));
        // Adding a control with this name before SetupEffect runs is what lets the set-up see that
        // the effect brings its own; added afterwards, it would come too late to hold back the
        // common motion controls.
        if (ownMotionSens)
            AddParam(ParamRange::Create("Motion_Sens", 0.3f, {0.0f, 1.0f}));
        SetupEffect(text, make3D, autoMaterial, maskPreset);
    }
};

// Mentions neither inertia nor bodyVel, so probes built from it differ only in the numbers given
// to the constructor.
const char* kPlainText = "void main() { fragColor = srcPM( i_uv / maxUV ); }";

// Collects the names in index order, so that a whole list is compared at once and a mismatch
// prints both lists.
std::vector<std::string> Names(const FXBase& effect) {
    std::vector<std::string> names;
    for (FFUInt32 i = 0; i < effect.GetNumParams(); ++i)
        names.push_back(effect.GetParamEntry(i)->name);
    return names;
}

// One row of the expected list; its position in the vector is the parameter index. labels stays
// empty for plain floats. An option keeps the range 0..1 however many labels it has, and its
// default is the value of the chosen element.
struct Expected {
    const char* name;
    FFUInt32 type;
    float defaultValue;
    float min, max;
    std::vector<std::string> labels;
};

TEST(CommonControls, VantorListsTwentyTwoParametersInOrder) {
    IMAG_Vantor effect;
    const std::vector<Expected> expected = {
        {"Palette", FF_TYPE_OPTION, 0.0f, 0, 1, {"Crowd Heat", "Thermal", "Infra", "Night"}},
        {"Blur", FF_TYPE_STANDARD, 3.0f, 0, 12, {}},
        {"Contrast", FF_TYPE_STANDARD, 0.5f, 0, 1, {}},
        {"Grain", FF_TYPE_STANDARD, 0.2f, 0, 1, {}},
        {"Gradient", FF_TYPE_STANDARD, 0.4f, 0, 1, {}},
        {"Volume_3D", FF_TYPE_STANDARD, 0.0f, 0, 1, {}},
        {"Mix", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Motion_Mode", FF_TYPE_OPTION, 0.0f, 0, 1, {"No Motion", "Motion"}},
        {"Motion", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Motion_Sens", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
        {"Motion_Decay", FF_TYPE_STANDARD, 0.92f, 0, 0.99f, {}},
        {"Studio_3D", FF_TYPE_STANDARD, 0.0f, 0, 1, {}},
        {"Debris", FF_TYPE_STANDARD, 0.35f, 0, 1, {}},
        {"Collide", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Ground", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Material", FF_TYPE_OPTION, 0.0f, 0, 1,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", FF_TYPE_STANDARD, 0.8f, 0, 1, {}},
        {"Inertia", FF_TYPE_STANDARD, 1.0f, 0, 2, {}},
        {"Scope", FF_TYPE_OPTION, 0.0f, 0, 1, {"Full Frame", "Person"}},
        {"Mask_Source", FF_TYPE_OPTION, 0.0f, 0, 1, {"Alpha (QuorAlpha)", "Luma Key"}},
        {"Luma_Key", FF_TYPE_STANDARD, 0.12f, 0, 1, {}},
        {"Render_Scale", FF_TYPE_OPTION, 0.0f, 0, 1, {"Auto", "Full", "75%", "50%"}},
    };
    // Stops the test on a different count, because the loop below dereferences an entry for every
    // expected row.
    ASSERT_EQ(effect.GetNumParams(), expected.size());
    for (FFUInt32 i = 0; i < expected.size(); ++i) {
        const FFGLParameterEntry& entry = *effect.GetParamEntry(i);
        const Expected& want = expected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(entry.name, want.name);
        EXPECT_EQ(entry.type, want.type);
        EXPECT_FLOAT_EQ(entry.defaultValue, want.defaultValue);
        // Nothing has been set yet, so the current value of a new effect must equal the declared
        // default.
        EXPECT_FLOAT_EQ(effect.GetFloatParameter(i), want.defaultValue);
        EXPECT_FLOAT_EQ(entry.range.min, want.min);
        EXPECT_FLOAT_EQ(entry.range.max, want.max);
        // Must be fatal: the inner loop indexes the elements by the number of expected labels.
        ASSERT_EQ(entry.elements.size(), want.labels.size());
        for (size_t e = 0; e < want.labels.size(); ++e) {
            EXPECT_EQ(entry.elements[e].name, want.labels[e]);
            // An element's value is its position, so Night, the fourth Palette label, is 3 even
            // though the option's range ends at 1.
            EXPECT_FLOAT_EQ(entry.elements[e].value, static_cast<float>(e));
        }
    }
    EXPECT_TRUE(effect.RevealAllowed());
    EXPECT_TRUE(effect.HasMotionControls());
    EXPECT_TRUE(effect.GenericInertia());
    EXPECT_FALSE(effect.BrandEnabled());
    EXPECT_EQ(effect.GetAutoMaterial(), 5);
    EXPECT_TRUE(effect.GetPreSource().empty());
    EXPECT_TRUE(effect.GetStateSource().empty());
    const std::string& main = effect.GetFragmentShader();
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the shader text opens with these four defines in this order.
    EXPECT_EQ(main.rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n#define FX_BRAND 0", 0), 0u);
}

// With a Motion_Sens of its own, the effect gets none of the four common motion controls:
// Motion_Mode, Motion and Motion_Decay are absent too, and the name appears once, at the effect's
// own index 1. The reveal flag and its define switch off together with the group.
TEST(CommonControls, OwnMotionSensSuppressesTheMotionGroup) {
    SetupProbe effect(kPlainText, 1, 0, 0, /*ownMotionSens=*/true);
    const std::vector<std::string> expected = {"Amount", "Motion_Sens", "Studio_3D", "Debris", "Collide", "Ground",
                                               "Material", "Edge_Smooth", "Inertia", "Scope", "Mask_Source",
                                               "Luma_Key", "Render_Scale"};
    EXPECT_EQ(Names(effect), expected);
    EXPECT_FALSE(effect.RevealAllowed());
    EXPECT_FALSE(effect.HasMotionControls());
    EXPECT_NE(effect.GetFragmentShader().find("#define FX_MOTION_REVEAL 0"), std::string::npos);
}

// Hosts address parameters by number, so leaving out Studio_3D moves everything behind it.
TEST(CommonControls, WithoutMake3DEveryLaterIndexIsOneLower) {
    SetupProbe with3D(kPlainText, 1, 0, 0);
    SetupProbe without3D(kPlainText, 0, 0, 0);
    // Guards the i + 1 lookup in the loop, which needs the 3D list to be exactly one longer.
    ASSERT_EQ(with3D.GetNumParams(), without3D.GetNumParams() + 1);
    // Amount is 0 and the four motion controls take 1 to 4, which puts Studio_3D at 5. Without it,
    // Debris moves from 6 to 5, and so on to the end.
    EXPECT_EQ(with3D.GetParamEntry(5)->name, "Studio_3D");
    for (FFUInt32 i = 5; i < without3D.GetNumParams(); ++i)
        EXPECT_EQ(without3D.GetParamEntry(i)->name, with3D.GetParamEntry(i + 1)->name);
    EXPECT_NE(without3D.GetFragmentShader().find("#define FX_MAKE_3D 0"), std::string::npos);
}

struct MaskPresetCase {
    int preset;
    float scope;       // 0 "Full Frame", 1 "Person"
    float maskSource;  // 0 "Alpha (QuorAlpha)", 1 "Luma Key"
};

class MaskPresets : public ::testing::TestWithParam<MaskPresetCase> {};

// No value is set after construction, so the values read here are the defaults the preset chose.
TEST_P(MaskPresets, SetScopeAndMaskSourceDefaults) {
    SetupProbe effect(kPlainText, 0, 0, GetParam().preset);
    EXPECT_FLOAT_EQ(effect.FindParam("Scope")->GetValue(), GetParam().scope);
    EXPECT_FLOAT_EQ(effect.FindParam("Mask_Source")->GetValue(), GetParam().maskSource);
}

// Preset 7 stands for numbers outside 0 to 2: it gives the same defaults as preset 0.
INSTANTIATE_TEST_SUITE_P(Cases, MaskPresets,
                         ::testing::Values(MaskPresetCase{0, 1.0f, 0.0f}, MaskPresetCase{1, 1.0f, 1.0f},
                                           MaskPresetCase{2, 0.0f, 0.0f}, MaskPresetCase{7, 1.0f, 0.0f}));

// -3 is raised to 0, 12 is lowered to 9 and 4 passes unchanged. Each probe is a temporary that
// lives until its own check is done.
TEST(CommonControls, AutoMaterialIsClampedIntoZeroToNine) {
    EXPECT_EQ(SetupProbe(kPlainText, 0, -3, 0).GetAutoMaterial(), 0);
    EXPECT_EQ(SetupProbe(kPlainText, 0, 12, 0).GetAutoMaterial(), 9);
    EXPECT_EQ(SetupProbe(kPlainText, 0, 4, 0).GetAutoMaterial(), 4);
}

// The search runs over the raw shader text: in the first case the word stands only in a comment,
// and that is enough. The second calls bodyVel. Reading the control Inertia, with its capital,
// does not count as handling physics.
TEST(CommonControls, BodyPhysicsMentionTurnsGenericInertiaOff) {
    EXPECT_FALSE(SetupProbe("// follows the inertia of the body\nvoid main() {}", 0, 0, 0).GenericInertia());
    EXPECT_FALSE(SetupProbe("void main() { vec2 v = bodyVel( vec2( 0.5 ) ); }", 0, 0, 0).GenericInertia());
    EXPECT_TRUE(SetupProbe("void main() { float x = Inertia; }", 0, 0, 0).GenericInertia());
}

TEST(CommonControls, FindParamMatchesExactNamesOnly) {
    IMAG_Vantor effect;
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(effect.FindParam("Render_Scale"), nullptr);
    EXPECT_EQ(effect.FindParam("Render_Scale")->GetName(), "Render_Scale");
    // Near misses that must find nothing: a space for the underscore, another case, and a name cut
    // short by one letter.
    EXPECT_EQ(effect.FindParam("Render Scale"), nullptr);
    EXPECT_EQ(effect.FindParam("render_scale"), nullptr);
    EXPECT_EQ(effect.FindParam("Render_Scal"), nullptr);
}

}  // namespace
