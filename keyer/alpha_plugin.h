// Quor Alpha, the FFGL plug-in around the person keyer: one input, the output is the input with
// the people in alpha (or a matte, or a check view), controls in their own units. A keyer that
// cannot make its GL resources shows the picture opaque instead.
#pragma once

#include <memory>

#include "keyer/person_keyer.h"
#include "shell/effect.h"

class QuorAlphaPlugin : public ffglqs::Effect {
public:
    // Parameter indices, in the order the host lists them.
    enum ParamIndex : FFUInt32 { kOutput = 0, kThreshold, kSoftness, kGrow, kSteadiness, kFraming, kInvert, kParamCount };

    QuorAlphaPlugin();
    ~QuorAlphaPlugin() override;

    bool OnInitGL() override;
    void OnDeInitGL() override;
    FFUInt32 Render(ProcessOpenGLStruct* frame) override;
    char* GetParameterDisplay(FFUInt32 index) override;

    keyer::KeyerSettings Settings() const;
    // Tests: view masks from another source than the network (before or between frames).
    void ReplaceMaskSource(std::unique_ptr<keyer::ViewMaskSource> masks) { keyer_.ReplaceMaskSource(std::move(masks)); }
    const keyer::PersonKeyer& Keyer() const { return keyer_; }
    // The last frame showed the picture opaque because the keyer could not run.
    bool PassedThrough() const { return passedThrough_; }

private:
    keyer::PersonKeyer keyer_;
    bool keyerReady_ = false;
    // The picture size and framing at which the keyer failed; it is tried again at another size
    // or framing (the other framing needs another network).
    int failedWidth_ = -1;
    int failedHeight_ = -1;
    keyer::Framing failedFraming_ = keyer::Framing::Follow;
    bool passedThrough_ = false;
};
