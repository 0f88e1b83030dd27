#include "tools/live/control_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/control_ramp.h"

namespace qvlive {

using namespace qvmedia;

int Control::Element() const {
    for (size_t e = 0; e < info.elementNames.size(); ++e) {
        const float v = e < info.elementValues.size() ? info.elementValues[e] : static_cast<float>(e);
        if (v == value) return static_cast<int>(e);
    }
    return -1;
}

std::string Control::DefaultText() const {
    if (IsOption())
        for (size_t e = 0; e < info.elementNames.size(); ++e)
            if ((e < info.elementValues.size() ? info.elementValues[e] : static_cast<float>(e)) == info.defaultValue)
                return info.elementNames[e];
    char text[32];
    std::snprintf(text, sizeof text, "%g", info.defaultValue);
    return text;
}

ControlPanel::ControlPanel(PluginInstance& instance, std::vector<ParameterInfo> infos) : instance_(instance) {
    for (ParameterInfo& info : infos) {
        Control c;
        c.info = std::move(info);
        c.value = c.IsNumeric() ? instance_.GetParameter(c.info.index) : 0.0f;
        controls_.push_back(std::move(c));
    }
}

void ControlPanel::Send(size_t k, float value) {
    Control& c = controls_[k];
    instance_.SetParameter(c.info.index, value);
    const float now = instance_.GetParameter(c.info.index);
    c.value = std::isnan(now) ? value : now;
    changed_ = true;
}

void ControlPanel::Slide(size_t k, float value) {
    const Control& c = controls_[k];
    const float low = std::min(c.info.min, c.info.max), high = std::max(c.info.min, c.info.max);
    Send(k, std::clamp(value, low, high));
}

void ControlPanel::Choose(size_t k, int element) {
    const ParameterInfo& info = controls_[k].info;
    if (element < 0 || static_cast<size_t>(element) >= info.elementNames.size()) return;
    Send(k, static_cast<size_t>(element) < info.elementValues.size() ? info.elementValues[element]
                                                                   : static_cast<float>(element));
}

void ControlPanel::Reset(size_t k) {
    if (controls_[k].IsNumeric()) Send(k, controls_[k].info.defaultValue);
}

void ControlPanel::ResetAll() {
    for (size_t k = 0; k < controls_.size(); ++k) Reset(k);
}

bool ControlPanel::SetByHand(const std::string& name, const std::string& text, std::string* error) {
    const int index = instance_.Host().FindParameter(name);
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [&](const Control& c) { return static_cast<int>(c.info.index) == index; });
    if (index < 0 || it == controls_.end() || !it->IsNumeric()) {
        *error = "the panel has no control called \"" + name + "\"";
        return false;
    }
    const size_t k = static_cast<size_t>(it - controls_.begin());
    float value = 0;
    if (!ResolveControlValue(it->info, text, &value)) {
        *error = "\"" + text + "\" is neither a number nor one of " + it->Label() + "'s entries";
        return false;
    }
    if (!it->IsOption()) {
        Slide(k, value);
        return true;
    }
    // A list offers its entries only: the one with that label or value.
    Control entry = *it;
    entry.value = value;
    if (entry.Element() < 0) {
        *error = it->Label() + " is a list: give one of its entries or an entry's value";
        return false;
    }
    Choose(k, entry.Element());
    return true;
}

void ControlPanel::Follow(FFUInt32 index, float value) {
    for (Control& c : controls_)
        if (c.info.index == index) c.value = value;
}

bool ControlPanel::TakeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
}

}  // namespace qvlive

