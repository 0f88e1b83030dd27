/*
 * Keeps a list of control values in step with one plug-in instance. Slides, list picks, resets,
 * typed settings and toggles all end in Send, which writes the parameter, takes back the plug-in's
 * answer and marks the panel changed. Follow goes the other way and only records a value the
 * plug-in was already given. Callers address a control by its position k in Controls(), which must
 * be a valid one, while the plug-in and Follow use the parameter's own index; the two numbers need
 * not agree.
 */
#include "tools/live/control_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "media/control_ramp.h"

namespace qvlive {

using namespace qvmedia;

// An element without a value of its own stands for its index: with names A, B, C and the single
// value 0.5, A is 0.5, B is 1 and C is 2. The comparison is exact, and the first of two equal
// elements wins.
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
    // Reached for plain numbers and for a list whose default matches none of its elements.
    char text[32];
    std::snprintf(text, sizeof text, "%g", info.defaultValue);
    return text;
}

ControlPanel::ControlPanel(PluginInstance& instance, std::vector<ParameterInfo> infos) : instance_(instance) {
    for (ParameterInfo& info : infos) {
        Control c;
        c.info = std::move(info);
        // Text and file parameters are never asked for a number; they hold 0.
        c.value = c.IsNumeric() ? instance_.GetParameter(c.info.index) : 0.0f;
        controls_.push_back(std::move(c));
    }
}

void ControlPanel::Send(size_t k, float value) {
    Control& c = controls_[k];
    instance_.SetParameter(c.info.index, value);
    // The plug-in may round or refuse a value, so the panel keeps its answer. A NaN answer says
    // nothing usable, and the value sent stands in for it.
    const float now = instance_.GetParameter(c.info.index);
    c.value = std::isnan(now) ? value : now;
    changed_ = true;
}

void ControlPanel::Slide(size_t k, float value) {
    const Control& c = controls_[k];
    // A range may be declared backwards, and std::clamp needs its low bound first. For a range
    // from 1 to 0 this gives low 0 and high 1, so 1.5 is sent as 1.
    const float low = std::min(c.info.min, c.info.max), high = std::max(c.info.min, c.info.max);
    Send(k, std::clamp(value, low, high));
}

void ControlPanel::Choose(size_t k, int element) {
    const ParameterInfo& info = controls_[k].info;
    // Also drops the -1 that Element() gives for no match.
    if (element < 0 || static_cast<size_t>(element) >= info.elementNames.size()) return;
    Send(k, static_cast<size_t>(element) < info.elementValues.size() ? info.elementValues[element]
                                                                   : static_cast<float>(element));
}

void ControlPanel::Reset(size_t k) {
    // The default goes out as declared, without Slide's clamping.
    if (controls_[k].IsNumeric()) Send(k, controls_[k].info.defaultValue);
}

void ControlPanel::ResetAll() {
    for (size_t k = 0; k < controls_.size(); ++k) Reset(k);
}

bool ControlPanel::SetByHand(const std::string& name, const std::string& text, std::string* error) {
    const int index = instance_.Host().FindParameter(name);
    // FindParameter answers with the plug-in's index; the search turns it into the position that
    // Slide and Choose take.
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
    // The copy lets Element() say which entry the value belongs to before anything is sent. With
    // entry values 0, 0.5 and 1, the number 0.5 picks entry 1, while 0.4 matches none and is
    // refused.
    entry.value = value;
    if (entry.Element() < 0) {
        *error = it->Label() + " is a list: give one of its entries or an entry's value";
        return false;
    }
    Choose(k, entry.Element());
    return true;
}

namespace {

// std::tolower is undefined for negative values, which a plain char above 127 can be, hence the
// casts.
bool SameWords(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

bool ControlPanel::ToggleEntry(const std::string& entry, bool* on, std::string* list) {
    for (size_t k = 0; k < controls_.size(); ++k) {
        const Control& c = controls_[k];
        if (!c.IsOption()) continue;
        const auto& names = c.info.elementNames;
        const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return SameWords(n, entry); });
        if (found == names.end()) continue;
        const int element = static_cast<int>(found - names.begin());
        *list = c.Label();
        if (c.Element() != element) {
            // Noted before Choose, because c refers to the stored control and Send overwrites its
            // value.
            toggled_ = static_cast<long>(k);
            before_ = c.value;
            Choose(k, element);
            *on = true;
            return true;
        }
        // Shown already: back to what was there, or to the default unless that is the entry.
        Control earlier = c;
        // There is one memory for the whole panel, so switching a second list forgets the first,
        // which then goes back to its default.
        earlier.value = toggled_ == static_cast<long>(k) ? before_ : c.info.defaultValue;
        int back = earlier.Element();
        // With no usable earlier entry, any other one will do: entry 0 goes to 1, every other
        // entry to 0.
        if (back < 0 || back == element) back = element == 0 ? 1 : 0;
        toggled_ = -1;
        Choose(k, back);
        *on = false;
        return true;
    }
    return false;
}

void ControlPanel::Follow(FFUInt32 index, float value) {
    // Nothing is sent and changed_ stays as it was, since the move did not come from the panel.
    for (Control& c : controls_)
        if (c.info.index == index) c.value = value;
}

bool ControlPanel::TakeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
}

}  // namespace qvlive

