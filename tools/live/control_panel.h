// The controls of a loaded effect as a panel holds them, built only from the plug-in's own
// answers (names, display names, types, ranges, defaults, option labels): what a slider, a
// list or a checkbox does when moved, and the resets. No drawing here (panel_view draws), so
// a test drives exactly the calls a user's hand makes.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_host.h"

namespace qvlive {

using namespace qvhost;

struct Control {
    ParameterInfo info;
    float value = 0;  // as the plug-in answers it (code 9)

    std::string Label() const { return info.displayName.empty() ? info.name : info.displayName; }
    bool IsOption() const { return info.IsOption() && !info.elementNames.empty(); }
    bool IsSwitch() const { return info.type == FF_TYPE_BOOLEAN || info.type == FF_TYPE_EVENT; }
    // Text and file parameters have no slider.
    bool IsNumeric() const { return info.type != FF_TYPE_TEXT && info.type != FF_TYPE_FILE; }
    int Element() const;         // the option element whose value is `value`, -1 for none
    std::string DefaultText() const;
};

class ControlPanel {
public:
    ControlPanel(PluginInstance& instance, std::vector<ParameterInfo> infos);

    const std::vector<Control>& Controls() const { return controls_; }

    // A slider moved (kept inside the range) or a checkbox clicked.
    void Slide(size_t k, float value);
    // An entry of a list picked: the element's value (code 36), else its index.
    void Choose(size_t k, int element);
    void Reset(size_t k);
    void ResetAll();
    // What a hand would do for "Name=value": picks the list entry with that label, or slides
    // to the number. False with a message for an unknown control or value.
    bool SetByHand(const std::string& name, const std::string& text, std::string* error);

    // A view switch, as a key bound to one would do it: the first list with an entry called
    // `entry` (any case) is set to it, or, when it shows it already, back to the entry it
    // showed before (its default when that is not known). False when no list has the entry;
    // *on tells whether it is shown now, *list the list's label.
    bool ToggleEntry(const std::string& entry, bool* on, std::string* list);

    // The host moved parameter `index` itself (a --param ramp): the panel shows the new value.
    void Follow(FFUInt32 index, float value);

    // Whether anything changed since the last call.
    bool TakeChanged();

private:
    void Send(size_t k, float value);

    PluginInstance& instance_;
    std::vector<Control> controls_;
    bool changed_ = false;
    // The list ToggleEntry switched and the value it had before (-1: none).
    long toggled_ = -1;
    float before_ = 0;
};

}  // namespace qvlive
