// Construction-time work of FXBase: common controls, display names and program texts.
#include <algorithm>

#include "framework/fx_base.h"
#include "framework/shader_composition.h"

using ffglqs::ParamOption;
using ffglqs::ParamRange;

FXBase::FXBase() : ffglqs::Effect(false) {
    SetMinInputs(1);
    SetMaxInputs(1);
}

FXBase::~FXBase() = default;

// OnInitGL builds the state program only when this flag is set, and a count of 0 or less is stored
// as 1.
void FXBase::EnableState(float scale, int iterations) {
    stateEnabled_ = true;
    stateScale_ = scale;
    stateIterations_ = std::max(1, iterations);
}

void FXBase::EnableHistory(int frames, float scale, float delaySeconds) {
    // A request for 0 becomes 1 and one for 6 becomes 4, so any call here makes OnInitGL compile
    // the echo program.
    historyFrames_ = std::clamp(frames, 1, 4);  // there are four slots
    echoScale_ = scale;
    echoDelay_ = delaySeconds;
}

void FXBase::EnablePre(float scale, double maxPixels, int fixedWidth, int fixedHeight) {
    preEnabled_ = true;
    preScale_ = scale;
    preMaxPixels_ = maxPixels;
    preFixedWidth_ = fixedWidth;
    preFixedHeight_ = fixedHeight;
}

// The order matters: the opt-in flags are read here, controls are added before they are named and
// resolved, and the composed texts wait in members until OnInitGL compiles them.
void FXBase::SetupEffect(const std::string& shaderText, int make3D, int autoMaterial, int maskPreset) {
    autoMaterial_ = std::clamp(autoMaterial, 0, 9);

    // An effect that brings its own Motion_Sens gets none of these four controls, and
    // revealAllowed_ stays false, so OnInitGL skips the reveal program.
    if (!FindParam("Motion_Sens")) {
        revealAllowed_ = true;
        AddParam(ParamOption::Create("Motion_Mode", {{"No Motion"}, {"Motion"}}, 0));
        AddParam(ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Motion_Decay", 0.92f, {0.0f, 0.99f}));
        hasMotionControls_ = true;
    }
    // Judged on the effect's own text, before composition adds anything; the flag later decides
    // which body programs are built and whether the displacement copy may be used.
    genericInertia_ = !UsesBodyPhysics(shaderText);
    AddCommonParams(make3D, maskPreset);

    // Only the display name changes: Motion_Sens is shown as "Motion Sens", while the lookups that
    // follow still search for the underscored name.
    for (FFUInt32 i = 0; i < GetParams().size(); ++i) {
        std::string shown = GetParams()[i]->GetName();
        std::replace(shown.begin(), shown.end(), '_', ' ');
        SetParamDisplayName(i, shown, false);
    }
    // Has to follow the last AddParam, because a control that does not exist yet would resolve to
    // null and stay so.
    ResolvePipelineParams();

    EffectShaderFlags flags;
    flags.genericInertia = genericInertia_;
    flags.make3D = make3D != 0;
    flags.motionReveal = revealAllowed_;
    flags.brand = brandEnabled_;
    SetFragmentShader(ComposeMainSource(shaderText, flags));
    if (preEnabled_)
        preSource_ = ComposePreSource(shaderText);
    if (stateEnabled_)
        stateSource_ = ComposeStateSource(shaderText);
}

void FXBase::AddCommonParams(int make3D, int maskPreset) {
    if (make3D != 0)
        AddParam(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Debris", 0.35f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Collide", 1.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Ground", 1.0f, {0.0f, 1.0f}));
    AddParam(ParamOption::Create("Material",
                                 {{"None"}, {"Auto"}, {"Fragment"}, {"Solid"}, {"Leaf Paper"}, {"Water"},
                                  {"Viscous"}, {"Gas Fire"}, {"Light"}, {"Sparks"}, {"Sand Dust"}, {"Digital"}},
                                 0));
    AddParam(ParamRange::Create("Edge_Smooth", 0.8f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Inertia", 1.0f, {0.0f, 2.0f}));
    // The two defaults combine: preset 0 starts as Person with Alpha, 1 as Person with Luma Key,
    // and 2 as Full Frame with Alpha.
    AddParam(ParamOption::Create("Scope", {{"Full Frame"}, {"Person"}}, maskPreset == 2 ? 0 : 1));
    AddParam(ParamOption::Create("Mask_Source", {{"Alpha (QuorAlpha)"}, {"Luma Key"}}, maskPreset == 1 ? 1 : 0));
    AddParam(ParamRange::Create("Luma_Key", 0.12f, {0.0f, 1.0f}));
    AddParam(ParamOption::Create("Render_Scale", {{"Auto"}, {"Full"}, {"75%"}, {"50%"}}, 0));
}

// Compares names case by case in list order; the list keeps ownership, so callers must not delete
// the result.
ffglqs::Param* FXBase::FindParam(const std::string& name) const {
    for (const auto& param : GetParams())
        if (param->GetName() == name)
            return param.get();
    return nullptr;
}

void FXBase::ResolvePipelineParams() {
    pipelineParams_.renderScale = FindParam("Render_Scale");
    pipelineParams_.debris = FindParam("Debris");
    pipelineParams_.material = FindParam("Material");
    pipelineParams_.studio3D = FindParam("Studio_3D");
    // Names without a matching control are dropped, so an index into foldedParams_ need not match
    // the one in foldedNames_.
    foldedParams_.clear();
    for (const std::string& name : foldedNames_)
        if (ffglqs::Param* param = FindParam(name))
            foldedParams_.push_back(param);
    analysisParams_.scope = FindParam("Scope");
    analysisParams_.maskSource = FindParam("Mask_Source");
    analysisParams_.lumaKey = FindParam("Luma_Key");
    analysisParams_.edgeSmooth = FindParam("Edge_Smooth");
    analysisParams_.motionMode = FindParam("Motion_Mode");
    analysisParams_.motion = FindParam("Motion");
    analysisParams_.motionSens = FindParam("Motion_Sens");
    analysisParams_.motionDecay = FindParam("Motion_Decay");
    analysisParams_.inertia = FindParam("Inertia");
}

// Covers controls an effect may lack, such as Studio_3D when make3D is 0: a null pointer yields
// the fallback.
float FXBase::ParamValue(const ffglqs::Param* param, float fallback) const {
    return param ? param->GetValue() : fallback;
}
