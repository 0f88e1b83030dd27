/*
 * Offers the person keyer's controls as plug-in parameters and decides, frame by frame, whether
 * the keyer or a plain opaque shader draws. Render reads the host's input, collects the parameter
 * values through Settings and hands both to the keyer. When the keyer is not ready or fails, the
 * base class draws instead, and the failing size and framing are kept so that later frames do not
 * repeat the attempt. OnInitGL clears that memory, so a new GL setup starts with a fresh try.
 */
#include "keyer/alpha_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "shaders/keyer_shaders.h"
#include "shell/frame_input.h"

using ffglqs::ParamBool;
using ffglqs::ParamOption;
using ffglqs::ParamRange;

namespace {

// Sixteen characters and a terminator. Text returned from here holds until the next call of Shown
// on the same thread.
thread_local char g_display[17];

char* Shown(const std::string& text) {
    std::memset(g_display, 0, sizeof g_display);
    // Copying at most 16 bytes leaves the last zero in place, so longer text is cut but still
    // terminated.
    std::memcpy(g_display, text.data(), std::min(text.size(), sizeof g_display - 1));
    return g_display;
}

std::string Percent(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(value) * 100.0);
    return text;
}

}  // namespace

QuorAlphaPlugin::QuorAlphaPlugin() : keyer_(keyer::MakeNetworkMasks()) {
    // The order of these calls must match ParamIndex: Settings and GetParameterDisplay find
    // parameters by that index and cast kOutput and kFraming to ParamOption unchecked.
    AddParam(ParamOption::Create("Output", {{"Cut Out"}, {"Matte"}, {"Check"}}, 0));
    AddParam(ParamRange::Create("Threshold", 0.5f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Softness", 0.2f, {0.0f, 1.0f}));
    // Pixels of a 1080-line picture, so that a setting looks the same at every size.
    AddParam(ParamRange::Create("Grow", 0.0f, {-40.0f, 40.0f}));
    AddParam(ParamRange::Create("Steadiness", 0.5f, {0.0f, 1.0f}));
    AddParam(ParamOption::Create("Framing", {{"Follow"}, {"Whole Picture"}}, 0));
    AddParam(ParamBool::Create("Invert", false));
    for (FFUInt32 i = 0; i < GetParams().size(); ++i) {
        std::string shown = GetParams()[i]->GetName();
        std::replace(shown.begin(), shown.end(), '_', ' ');
        SetParamDisplayName(i, shown, false);
    }
    SetFragmentShader(kKeyerOpaqueFS);
}

QuorAlphaPlugin::~QuorAlphaPlugin() = default;

keyer::KeyerSettings QuorAlphaPlugin::Settings() const {
    const auto& params = GetParams();
    keyer::KeyerSettings settings;
    const auto* output = static_cast<const ParamOption*>(params[kOutput].get());
    // The element's position is cast as it is, so the option list in the constructor must keep the
    // order of KeyerOutput's values.
    settings.output = static_cast<keyer::KeyerOutput>(output->GetCurrentElementIndex());
    settings.threshold = params[kThreshold]->GetValue();
    settings.softness = params[kSoftness]->GetValue();
    settings.growPixels = params[kGrow]->GetValue();
    settings.steadiness = params[kSteadiness]->GetValue();
    const auto* framing = static_cast<const ParamOption*>(params[kFraming].get());
    settings.framing = framing->GetCurrentElementIndex() == 1 ? keyer::Framing::WholePicture : keyer::Framing::Follow;
    settings.invert = params[kInvert]->GetValue() >= 0.5f;
    return settings;
}

bool QuorAlphaPlugin::OnInitGL() {
    // The opaque picture is what a failing keyer shows, so only its program must build.
    keyerReady_ = keyer_.InitGL();
    failedWidth_ = failedHeight_ = -1;
    return true;
}

void QuorAlphaPlugin::OnDeInitGL() {
    keyer_.DeInitGL();
    keyerReady_ = false;
}

FFUInt32 QuorAlphaPlugin::Render(ProcessOpenGLStruct* record) {
    FrameInput input;
    if (!record || !ReadFrameInput(*record, input))
        return FF_FAIL;
    const int width = static_cast<int>(input.width);
    const int height = static_cast<int>(input.height);
    const keyer::KeyerSettings settings = Settings();
    // After a failure at 1920x1080 with Follow, such frames skip the keyer, while 1280x720 or
    // Whole Picture tries it again. One failure is remembered: a second one elsewhere replaces the
    // first.
    const bool failedHere = width == failedWidth_ && height == failedHeight_ && settings.framing == failedFraming_;
    if (keyerReady_ && !failedHere) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        keyer::KeyerFrame frame;
        frame.texture = input.texture;
        frame.width = width;
        frame.height = height;
        frame.maxU = input.maxUV[0];
        frame.maxV = input.maxUV[1];
        frame.hostViewport = Viewport{viewport[0], viewport[1], viewport[2], viewport[3]};
        if (keyer_.Render(frame, settings)) {
            passedThrough_ = false;
            return FF_SUCCESS;
        }
        failedWidth_ = width;
        failedHeight_ = height;
        failedFraming_ = settings.framing;
    }
    passedThrough_ = true;
    glUseProgram(mainShader_.Program());
    return Effect::Render(record);
}

char* QuorAlphaPlugin::GetParameterDisplay(FFUInt32 index) {
    if (index >= GetParams().size())
        return nullptr;
    const ffglqs::Param& param = *GetParams()[index];
    switch (index) {
    case kOutput:
    case kFraming:
        return Shown(static_cast<const ParamOption&>(param).GetCurrentElementName());
    case kThreshold:
    case kSoftness:
    case kSteadiness:
        return Shown(Percent(param.GetValue()));
    case kGrow: {
        char text[32];
        // The sign is printed for growth too: 12 gives "+12 px", -40 gives "-40 px".
        std::snprintf(text, sizeof text, "%+.0f px", static_cast<double>(param.GetValue()));
        return Shown(text);
    }
    case kInvert:
        return Shown(param.GetValue() >= 0.5f ? "On" : "Off");
    default:
        return Effect::GetParameterDisplay(index);
    }
}
