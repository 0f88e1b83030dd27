/*
 * Turns command-line control settings into values on a plug-in instance or into ramps over a clip.
 * ParseParamSetting splits the text without knowing the plug-in; ApplyParamSettings then looks the
 * name up, decides whether a colon really means a ramp, and sets the value or appends a
 * ControlRamp. ControlRamp::At later gives the value for a frame.
 */
#include "media/control_ramp.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qvmedia {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// Frame total - 1 lands exactly on `to`; a clip of one frame gets `to` as well, which also avoids
// dividing by zero. With steps {0, 1, 2}, a ramp 0 to 2 over 5 frames gives 0, 0, 1, 1, 2: the
// strict comparison leaves a tie such as 0.5 on the earlier step.
float ControlRamp::At(long frame, long total) const {
    const double u = total > 1 ? static_cast<double>(frame) / (total - 1) : 1.0;
    float v = static_cast<float>(from + (to - from) * u);
    if (!steps.empty()) {
        float best = steps.front();
        for (float s : steps)
            if (std::fabs(s - v) < std::fabs(best - v)) best = s;
        v = best;
    }
    return v;
}

bool ResolveControlValue(const ParameterInfo& info, const std::string& text, float* value) {
    if (info.IsOption()) {
        // Names go before numbers, so an element called "2" wins over the number 2. An element
        // without a listed value stands for its index.
        for (size_t e = 0; e < info.elementNames.size(); ++e) {
            if (SameName(info.elementNames[e], text)) {
                *value = e < info.elementValues.size() ? info.elementValues[e] : static_cast<float>(e);
                return true;
            }
        }
    }
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    // strtof stops at the end of an empty text too, hence the separate test; infinities, NaN and
    // overflow are refused, and *value stays untouched.
    if (text.empty() || *end != '\0' || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

bool ParseParamSetting(const std::string& text, ParamSetting* setting, std::string* error) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "bad --param \"" + text + "\" (expected Name=value or Name=from:to)";
        return false;
    }
    ParamSetting s;
    s.name = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    const size_t colon = value.find(':');
    // "1:5" is a ramp; ":5", "5:" and "1:2:3" stay whole as fixed values.
    if (colon != std::string::npos && colon > 0 && colon + 1 < value.size() && value.find(':', colon + 1) == std::string::npos) {
        s.ramp = true;
        s.from = value.substr(0, colon);
        s.to = value.substr(colon + 1);
    } else {
        s.from = value;
    }
    *setting = s;
    return true;
}

bool ApplyParamSettings(PluginInstance& instance, const std::vector<ParameterInfo>& infos,
                        const std::vector<ParamSetting>& params, long total, const std::string& source,
                        std::vector<ControlRamp>* ramps, std::string* error, const std::string& option) {
    PluginHost& host = instance.Host();
    for (const ParamSetting& p : params) {
        const int index = host.FindParameter(p.name);
        if (index < 0 || static_cast<size_t>(index) >= infos.size()) {
            *error = option + " " + p.name + ": no parameter called \"" + p.name + "\"";
            return false;
        }
        const ParameterInfo& info = infos[index];
        float single = 0;
        const std::string whole = p.ramp ? p.from + ":" + p.to : p.from;
        // An option element named "Fit:wide" was split at its colon; it is set whole if "Fit"
        // alone does not resolve. Otherwise the setting stays a ramp.
        if (!p.ramp || (info.IsOption() && ResolveControlValue(info, whole, &single) && !ResolveControlValue(info, p.from, &single))) {
            if (!instance.SetParameterFromText(p.name, whole, error)) {
                *error = option + " " + p.name + "=" + whole + ": " + *error;
                return false;
            }
            continue;
        }
        ControlRamp c;
        c.index = static_cast<FFUInt32>(index);
        if (!ResolveControlValue(info, p.from, &c.from) || !ResolveControlValue(info, p.to, &c.to)) {
            *error = option + " " + p.name + "=" + whole + ": each end of a ramp must be a number" +
                     (info.IsOption() ? " or one of the control's options" : "");
            return false;
        }
        if (info.IsOption()) c.steps = info.elementValues;
        if (total < 0) {
            *error = option + " " + p.name + ": a ramp needs the clip length, which " + source +
                     " does not tell (give --frames)";
            return false;
        }
        ramps->push_back(c);
    }
    return true;
}

}  // namespace qvmedia
