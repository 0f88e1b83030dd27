// The ten debris presets value by value, the Material option rule (None, Auto, rounding,
// clamping), the debris gate and how Collide scales a preset.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "debris/debris_materials.h"
#include "effects/imag_vantor.h"

namespace {

struct PresetRow {
    const char* name;
    // mG mTau mInherit mPop mSpin mLife mSizeMin mSizeMax mSpawn mDrip mTurb mSizeBy mRest mFric mCollide
    std::array<float, 15> motion;
    int shape;
    // mFlutA mFlutW mStretch mExpand mTwinkle mAdditive mQuant
    std::array<float, 7> look;
};

// The table as published for effect makers, typed in independently of the header.
const PresetRow kExpected[] = {
    {"Fragment", {0.03f, 0.3f, 2, 0.13f, 3.5f, 1.8f, 0.012f, 0.034f, 1, 0, 0, 0.3f, 0.25f, 0.4f, 1}, 0, {0, 0, 0, 0, 0, 0, 0}},
    {"Solid", {4.9f, 2.5f, 1.2f, 0.35f, 6, 2.2f, 0.012f, 0.03f, 1, 0, 0, 1, 0.45f, 0.3f, 1}, 1, {0, 0, 0, 0, 0, 0, 0}},
    {"Leaf Paper", {4.9f, 0.09f, 1.4f, 0.2f, 1.5f, 3, 0.016f, 0.032f, 1, 0, 0, 0.5f, 0.1f, 0.6f, 1}, 2, {0.28f, 5, 0, 0, 0, 0, 0}},
    {"Water", {4.9f, 1.5f, 1.3f, 0.45f, 0, 1.4f, 0.004f, 0.012f, 2.2f, 1, 0, -1, 0.05f, 0.25f, 1}, 3, {0, 0, 0.12f, 0, 0, 0, 0}},
    {"Viscous", {4.9f, 0.9f, 0.9f, 0.15f, 0, 1.6f, 0.008f, 0.022f, 1, 1, 0, -0.5f, 0, 0.9f, 1}, 3, {0, 0, 0.25f, 0, 0, 0, 0}},
    {"Gas Fire", {-0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 2, 0.02f, 0.045f, 1.2f, 0, 0.25f, 1, 0, 0.05f, 1}, 4, {0, 0, 0, 2.2f, 0, 0.5f, 0}},
    {"Light", {0, 0.35f, 0.7f, 0.08f, 0, 1, 0.006f, 0.016f, 1.6f, 0, 0.05f, 0, 0, 0, 0}, 5, {0, 0, 0, 0, 1, 1, 0}},
    {"Sparks", {2.2f, 0.7f, 1.6f, 0.3f, 0, 0.9f, 0.004f, 0.01f, 2, 0, 0, -0.3f, 0.5f, 0.2f, 1}, 6, {0, 0, 0.35f, 0, 0.3f, 1, 0}},
    {"Sand Dust", {4.9f, 0.22f, 1.1f, 0.15f, 0, 1.6f, 0.003f, 0.007f, 3, 0, 0.02f, 0, 0.2f, 0.5f, 1}, 7, {0, 0, 0.05f, 0, 0, 0, 0}},
    {"Digital", {3, 0.6f, 1, 0.12f, 0, 1.2f, 0.008f, 0.02f, 1.2f, 0, 0, 0.5f, 0.3f, 0.3f, 1}, 8, {0, 0, 0, 0, 0, 0, 1}},
};

TEST(DebrisMaterials, TenPresetsHoldTheTableValues) {
    ASSERT_EQ(kDebrisMaterials.size(), std::size(kExpected));
    for (size_t i = 0; i < kDebrisMaterials.size(); ++i) {
        const DebrisMaterial& m = kDebrisMaterials[i];
        const PresetRow& e = kExpected[i];
        SCOPED_TRACE(e.name);
        const std::array<float, 15> motion = {m.mG,      m.mTau,    m.mInherit, m.mPop,  m.mSpin,
                                              m.mLife,   m.mSizeMin, m.mSizeMax, m.mSpawn, m.mDrip,
                                              m.mTurb,   m.mSizeBy, m.mRest,    m.mFric, m.mCollide};
        const std::array<float, 7> look = {m.mFlutA, m.mFlutW, m.mStretch, m.mExpand, m.mTwinkle, m.mAdditive, m.mQuant};
        EXPECT_EQ(motion, e.motion);
        EXPECT_EQ(look, e.look);
        EXPECT_EQ(m.mShape, e.shape);
    }
}

TEST(DebrisMaterials, RecordIsTwentyThreeFourByteValuesInOrder) {
    // The preset is a flat record: mShape, the only integer, is the 19th value.
    DebrisMaterial m{};
    m.mShape = 7;
    int32_t words[23];
    std::memcpy(words, &m, sizeof words);
    EXPECT_EQ(words[18], 7);
    m = {};
    m.mCollide = 1.0f;
    float last;
    std::memcpy(&last, reinterpret_cast<const char*>(&m) + 22 * 4, 4);
    EXPECT_EQ(last, 1.0f);
}

struct SelectionCase {
    float value;
    int autoMaterial;
    int expected;  // preset index, -1 = no debris
};

TEST(DebrisMaterials, MaterialOptionSelectsAPreset) {
    const SelectionCase cases[] = {
        {0.0f, 5, -1},   {0.49f, 5, -1},  {-0.4f, 5, -1},   // None
        {1.0f, 5, 5},    {0.5f, 5, 5},    {1.0f, 0, 0},     // Auto, halves away from zero
        {1.0f, 9, 9},    {2.0f, 5, 0},    {7.0f, 0, 5},     // Fragment; Gas Fire
        {11.0f, 0, 9},   {11.4f, 0, 9},   {12.0f, 0, 9},    // Digital; beyond the list clamps
        {1.5f, 0, 0},    {2.5f, 0, 1},    {-1.0f, 3, 0},    // 2.5 rounds to 3 (Solid); negatives clamp
        {1.0f, 12, 9},   {1.0f, -3, 0},                     // an out-of-range automatic material clamps
        {std::numeric_limits<float>::quiet_NaN(), 5, -1},  // garbage reads as None
    };
    for (const SelectionCase& c : cases)
        EXPECT_EQ(SelectDebrisMaterial(c.value, c.autoMaterial), c.expected)
            << "value " << c.value << ", auto " << c.autoMaterial;
}

TEST(DebrisMaterials, DebrisRunsOnlyWithAMaterialAndAnAmount) {
    EXPECT_FALSE(DebrisWanted(0.0f, 1.0f));     // None, whatever the amount
    EXPECT_FALSE(DebrisWanted(7.0f, 0.001f));   // amount at the threshold
    EXPECT_FALSE(DebrisWanted(7.0f, 0.0f));
    EXPECT_FALSE(DebrisWanted(7.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(DebrisWanted(7.0f, 0.0011f));
    EXPECT_TRUE(DebrisWanted(1.0f, 0.35f));
}

TEST(DebrisMaterials, CollideScalesThePresetStrength) {
    DebrisControls controls;
    controls.collide = 0.5f;
    EXPECT_EQ(EffectiveCollide(kDebrisMaterials[1], controls), 0.5f);
    // Light has no collision strength of its own: full Collide leaves it passing through.
    controls.collide = 1.0f;
    EXPECT_EQ(EffectiveCollide(kDebrisMaterials[6], controls), 0.0f);
    controls.collide = 0.0f;
    EXPECT_EQ(EffectiveCollide(kDebrisMaterials[3], controls), 0.0f);
}

TEST(DebrisMaterials, ThermalEffectsAutoMaterialIsGasFire) {
    IMAG_Vantor effect;
    EXPECT_EQ(effect.GetAutoMaterial(), 5);
    EXPECT_EQ(SelectDebrisMaterial(1.0f, effect.GetAutoMaterial()), SelectDebrisMaterial(7.0f, 0));
}

}  // namespace
