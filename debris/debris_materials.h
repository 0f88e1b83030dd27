// What debris pieces are made of: ten constant presets of motion and look values, the
// Material option that picks one, and how the common debris controls act on a preset.
#pragma once

#include <array>
#include <cstdint>

// One preset: 23 four-byte values; every field is the name of the uniform that receives it.
struct DebrisMaterial {
    float mG;         // gravity, frame heights / s^2, positive falls; 0 <= mG < 0.5 floats
    float mTau;       // air-drag time constant (s) of a middle-size piece
    float mInherit;   // share of the body velocity a piece takes along
    float mPop;       // pop-off speed along the outline normal; also the depth kick
    float mSpin;      // spin rate scale (rad / s); also the tumble rate
    float mFlutA;     // flutter amplitude
    float mFlutW;     // flutter angular frequency (rad / s); 0 = no flutter
    float mStretch;   // elongation along travel per unit of speed
    float mExpand;    // growth over life (factor 1 + mExpand at the end)
    float mTwinkle;   // twinkle depth of lights and sparks
    float mAdditive;  // added share of a cloud's light
    float mLife;      // life time (s)
    float mSizeMin;   // smallest typical half-size (frame heights)
    float mSizeMax;   // largest typical half-size
    float mSpawn;     // spawn-rate multiplier
    float mDrip;      // > 0: slow downward-facing outline may drip
    float mQuant;     // > 0.5: drawn snapped to a grid of its own size
    float mTurb;      // turbulence strength
    int32_t mShape;   // shape family 0..8
    float mSizeBy;    // violent moves push the size toward max (> 0) or min (< 0)
    float mRest;      // restitution against body, floor and sides
    float mFric;      // friction against body and floor
    float mCollide;   // collision strength: 1 collides, 0 passes through everything
};
static_assert(sizeof(DebrisMaterial) == 23 * 4, "a preset is 23 four-byte values");

// Shape families of mShape.
enum DebrisShape : int32_t {
    kShapeShard = 0,
    kShapePolygon = 1,
    kShapeLeaf = 2,
    kShapeDroplet = 3,
    kShapeCloud = 4,
    kShapeLight = 5,
    kShapeSpark = 6,
    kShapeGrain = 7,
    kShapePixel = 8,
};

constexpr int kDebrisMaterialCount = 10;

// Fragment, Solid, Leaf Paper, Water, Viscous, Gas Fire, Light, Sparks, Sand Dust, Digital.
// clang-format off
inline constexpr std::array<DebrisMaterial, kDebrisMaterialCount> kDebrisMaterials = {{
    //  mG    mTau  mInh mPop  mSpin flA   flW  str   exp  twk  add  life mSzMin mSzMax spawn drip quant turb shape sizeBy rest  fric collide
    {0.03f, 0.3f,  2.0f, 0.13f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f,  0, 0.3f,  0.25f, 0.4f,  1.0f},
    {4.9f,  2.5f,  1.2f, 0.35f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f,  1.0f, 0.0f, 0.0f, 0.0f,  1, 1.0f,  0.45f, 0.3f,  1.0f},
    {4.9f,  0.09f, 1.4f, 0.2f,  1.5f, 0.28f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f,  2, 0.5f,  0.1f,  0.6f,  1.0f},
    {4.9f,  1.5f,  1.3f, 0.45f, 0.0f, 0.0f, 0.0f, 0.12f, 0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f,  3, -1.0f, 0.05f, 0.25f, 1.0f},
    {4.9f,  0.9f,  0.9f, 0.15f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f,  3, -0.5f, 0.0f,  0.9f,  1.0f},
    {-0.9f, 0.45f, 0.8f, 0.1f,  0.8f, 0.0f, 0.0f, 0.0f, 2.2f, 0.0f, 0.5f, 2.0f, 0.02f,  0.045f, 1.2f, 0.0f, 0.0f, 0.25f, 4, 1.0f,  0.0f,  0.05f, 1.0f},
    {0.0f,  0.35f, 0.7f, 0.08f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, 5, 0.0f,  0.0f,  0.0f,  0.0f},
    {2.2f,  0.7f,  1.6f, 0.3f,  0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f,  2.0f, 0.0f, 0.0f, 0.0f,  6, -0.3f, 0.5f,  0.2f,  1.0f},
    {4.9f,  0.22f, 1.1f, 0.15f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, 7, 0.0f,  0.2f,  0.5f,  1.0f},
    {3.0f,  0.6f,  1.0f, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f,  1.2f, 0.0f, 1.0f, 0.0f,  8, 0.5f,  0.3f,  0.3f,  1.0f},
}};
// clang-format on

// Values of the Material option: 0 "None", 1 "Auto", 2.. the presets in table order.
constexpr int kMaterialNone = 0;
constexpr int kMaterialAuto = 1;

// Preset index (0..9) for a Material option value, or -1 for "None". The value is rounded
// half away from zero; "Auto" gives autoMaterial; the result is clamped to the table.
int SelectDebrisMaterial(float materialValue, int autoMaterial);

// The common controls as the simulation receives them.
struct DebrisControls {
    float amount = 0.0f;   // "Debris"
    float collide = 1.0f;  // "Collide"
    float ground = 1.0f;   // "Ground"
    float inertia = 1.0f;  // "Inertia"
};

// Debris runs only with a material and an amount above 0.001.
bool DebrisWanted(float materialValue, float amount);

// Collision strength the simulation receives: "Collide" times the preset's own.
inline float EffectiveCollide(const DebrisMaterial& material, const DebrisControls& controls) {
    return controls.collide * material.mCollide;
}
