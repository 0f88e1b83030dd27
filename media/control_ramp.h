// Controls given on the command line: "Name=value" set once, or "Name=a:b" moved linearly
// from a at the first frame of a clip to b at the last.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_host.h"

namespace qvmedia {

using namespace qvhost;

struct ParamSetting {
    std::string name, from, to;
    bool ramp = false;
};
// Splits "Name=value" / "Name=a:b". A value with one colon is taken as a ramp here; an
// option element whose name holds a colon is recognised later, against the plug-in.
bool ParseParamSetting(const std::string& text, ParamSetting* setting, std::string* error);

// A number, or for option parameters an element name (any case) standing for its value.
bool ResolveControlValue(const ParameterInfo& info, const std::string& text, float* value);

// A control's value over a clip of `total` frames.
struct ControlRamp {
    FFUInt32 index = 0;
    float from = 0, to = 0;
    std::vector<float> steps;  // option values: the ramp lands on the nearest one

    float At(long frame, long total) const;
};

// Sets the command line's controls on `instance` (`infos` are its parameters): fixed values
// at once, ramps appended to *ramps. A ramp needs the clip's length `total` (-1 when `source`
// does not tell). False with a message naming the setting as `option` (the command line's
// name for it, --param or --key-param) and the control.
bool ApplyParamSettings(PluginInstance& instance, const std::vector<ParameterInfo>& infos,
                        const std::vector<ParamSetting>& params, long total, const std::string& source,
                        std::vector<ControlRamp>* ramps, std::string* error, const std::string& option = "--param");

}  // namespace qvmedia
