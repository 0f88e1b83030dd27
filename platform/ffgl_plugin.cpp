/*
 * Keeps the host state of a plug-in instance. Most of these defaults only store what the host
 * passes, to be read back through the getters in the header; GetInputStatus instead derives its
 * answer from the declared maximum number of inputs.
 */
#include "platform/ffgl_plugin.h"

FFUInt32 CFFGLPlugin::SetTime(double time) {
    hostTime_ = time;
    return FF_SUCCESS;
}

void CFFGLPlugin::SetBeatInfo(float bpm, float barPhase) {
    bpm_ = bpm;
    barPhase_ = barPhase;
}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    // A std::string must not be assigned a null pointer, so a null name or version is kept as
    // empty text.
    hostName_ = name ? name : "";
    hostVersion_ = version ? version : "";
}

void CFFGLPlugin::SetSampleRate(FFUInt32 sampleRate) {
    sampleRate_ = sampleRate;
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 inputIndex) {
    constexpr FFUInt32 kInputInUse = 1;
    // Indices count from zero: with a maximum of 2, inputs 0 and 1 are in use and 2 gives FF_FAIL.
    // The answer depends on the declared maximum alone, not on whether a texture is bound.
    return inputIndex < maxInputs_ ? kInputInUse : FF_FAIL;
}

void CFFGLPlugin::Resize(const FFGLViewportStruct& viewport) {
    viewport_ = viewport;
}
