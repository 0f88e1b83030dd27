// A plug-in's parameters as OBS properties and settings. Everything comes from the plug-in's
// own list (names, kinds, ranges, defaults, element names) joined with README.md's groups and
// explanations (controls/). Settings are stored under the plug-in's parameter names, the ones
// `qv-render --param` takes (Palette, Blur, Motion_Decay): sliders in their own units, options
// by their element's name, so a scene collection reads plainly and survives a new version
// (a name it does not know falls back to the default).
#pragma once

#include <string>
#include <vector>

#include <obs-module.h>

#include "host/plugin_parameters.h"
#include "obs/filter_kind.h"

namespace qvobs {

struct FilterControl {
    qvhost::ParameterInfo info;
    std::string key;          // the settings key: the parameter's name ("Motion_Decay")
    std::string shown;        // as OBS shows it ("Motion Decay")
    std::string explanation;  // README.md's words (the tooltip), or ""
    int group = -1;           // index into the kind's groups; -1 when listed flat

    bool IsOption() const { return info.IsOption(); }
    bool IsSwitch() const { return info.type == FF_TYPE_BOOLEAN || info.type == FF_TYPE_EVENT; }
    int DefaultElement() const;
    // The slider's step: tenths over a range of 10 or more, hundredths below.
    double Step() const { return info.max - info.min >= 10 ? 0.1 : 0.01; }
};

// The controls OBS can show (sliders, options, switches; no text or file parameters), in the
// plug-in's order, each joined with its group and explanation. When the kind's groups do not
// name every control exactly once, *problem says which and the list is flat.
std::vector<FilterControl> BuildControls(const std::vector<qvhost::ParameterInfo>& parameters,
                                         const FilterKind& kind, std::string* problem);

void AddProperties(obs_properties_t* properties, const std::vector<FilterControl>& controls, const FilterKind& kind);
void SetDefaults(obs_data_t* settings, const std::vector<FilterControl>& controls);
// The value to send the plug-in for the stored setting: a slider clamped to its range (the
// default for a non-number), an option's element value (the default element's for an unknown
// name), a switch 0 or 1.
float ValueFromSettings(obs_data_t* settings, const FilterControl& control);

}  // namespace qvobs
