/*
 * Turns a plug-in's parameter list into the controls OBS shows, and OBS's stored settings back
 * into the numbers the plug-in takes. BuildControls makes the list, whose keys and order then
 * serve the other functions: AddProperties lays the controls out, SetDefaults stores their
 * starting values and ValueFromSettings reads one value back. Options are stored by element name,
 * so DefaultElement is the common fallback when a name is unknown. Nothing here keeps state
 * between calls.
 */
#include "obs/filter_controls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvobs {
namespace {

// The names in the kind's groups and texts are compared with this form, so "Motion_Decay" is found
// there as "Motion Decay".
std::string Shown(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// A parameter without a name is left out too: the name is the settings key.
bool Shows(const qvhost::ParameterInfo& p) {
    switch (p.type) {
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
        case FF_TYPE_BUFFER: return false;
        default: return !p.name.empty();
    }
}

std::string GroupKey(int group) { return "group_" + std::to_string(group + 1); }

}  // namespace

// An element whose value equals the default exactly wins. Otherwise the default is read as an
// index, rounded and held within the names: with four names 2.6 gives 3 and 9 gives 3 as well.
// Without names the result is 0, so callers check it against the list before indexing.
int FilterControl::DefaultElement() const {
    for (size_t e = 0; e < info.elementValues.size(); ++e)
        if (info.elementValues[e] == info.defaultValue) return static_cast<int>(e);
    const int last = static_cast<int>(info.elementNames.size()) - 1;
    return last < 0 ? 0 : std::clamp(static_cast<int>(std::lround(info.defaultValue)), 0, last);
}

std::vector<FilterControl> BuildControls(const std::vector<qvhost::ParameterInfo>& parameters,
                                         const FilterKind& kind, std::string* problem) {
    std::vector<FilterControl> controls;
    for (const qvhost::ParameterInfo& p : parameters) {
        if (!Shows(p)) continue;
        FilterControl c;
        c.info = p;
        c.key = p.name;
        c.shown = Shown(p.name);
        for (int t = 0; t < kind.textCount; ++t)
            if (c.shown == kind.texts[t].name) c.explanation = kind.texts[t].explanation;
        controls.push_back(c);
    }
    if (problem) problem->clear();
    if (kind.groups == nullptr) return controls;
    for (int g = 0; g < kind.groupCount; ++g) {
        // A group with fewer names than the array has room for ends at the first null.
        for (const char* name : kind.groups[g].controls) {
            if (name == nullptr) break;
            auto it = std::find_if(controls.begin(), controls.end(),
                                   [name](const FilterControl& c) { return c.shown == name; });
            if (it == controls.end()) {
                if (problem) *problem = std::string("group \"") + kind.groups[g].title + "\" names \"" + name +
                                        "\", which the plug-in lacks";
            } else if (it->group >= 0) {
                if (problem) *problem = std::string("\"") + name + "\" is in two groups";
            } else {
                it->group = g;
            }
        }
    }
    // Only the first ungrouped control is reported, and only when the groups gave no problem
    // before it.
    for (const FilterControl& c : controls)
        if (c.group < 0 && problem && problem->empty()) *problem = "\"" + c.shown + "\" is in no group";
    // One problem clears the group of every control, so the list comes out flat rather than partly
    // grouped.
    if (problem && !problem->empty())
        for (FilterControl& c : controls) c.group = -1;
    return controls;
}

void AddProperties(obs_properties_t* properties, const std::vector<FilterControl>& controls, const FilterKind& kind) {
    std::vector<obs_properties_t*> groups;
    for (int g = 0; g < kind.groupCount; ++g) {
        // An unused group adds no empty box but still pushes a null, which keeps groups[g] in step
        // with c.group.
        const bool used = std::any_of(controls.begin(), controls.end(), [g](const FilterControl& c) { return c.group == g; });
        obs_properties_t* group = used ? obs_properties_create() : nullptr;
        if (group) obs_properties_add_group(properties, GroupKey(g).c_str(), kind.groups[g].title, OBS_GROUP_NORMAL, group);
        groups.push_back(group);
    }
    for (const FilterControl& c : controls) {
        obs_properties_t* into = c.group >= 0 ? groups[c.group] : properties;
        obs_property_t* p = nullptr;
        if (c.IsOption()) {
            p = obs_properties_add_list(into, c.key.c_str(), c.shown.c_str(), OBS_COMBO_TYPE_LIST,
                                        OBS_COMBO_FORMAT_STRING);
            for (const std::string& element : c.info.elementNames)
                obs_property_list_add_string(p, element.c_str(), element.c_str());
        } else if (c.IsSwitch()) {
            p = obs_properties_add_bool(into, c.key.c_str(), c.shown.c_str());
        } else {
            p = obs_properties_add_float_slider(into, c.key.c_str(), c.shown.c_str(), c.info.min, c.info.max, c.Step());
        }
        if (!c.explanation.empty()) obs_property_set_long_description(p, c.explanation.c_str());
    }
}

void SetDefaults(obs_data_t* settings, const std::vector<FilterControl>& controls) {
    for (const FilterControl& c : controls) {
        if (c.IsOption()) {
            const int e = c.DefaultElement();
            // Fails when there are no names, or when the matching value lies past the last name;
            // the option then gets no default.
            if (e < static_cast<int>(c.info.elementNames.size()))
                obs_data_set_default_string(settings, c.key.c_str(), c.info.elementNames[e].c_str());
        } else if (c.IsSwitch()) {
            obs_data_set_default_bool(settings, c.key.c_str(), c.info.defaultValue > 0.5f);
        } else {
            obs_data_set_default_double(settings, c.key.c_str(), c.info.defaultValue);
        }
    }
}

float ValueFromSettings(obs_data_t* settings, const FilterControl& c) {
    if (c.IsOption()) {
        const char* name = obs_data_get_string(settings, c.key.c_str());
        int e = -1;
        for (size_t i = 0; name != nullptr && i < c.info.elementNames.size(); ++i)
            if (c.info.elementNames[i] == name) e = static_cast<int>(i);
        if (e < 0) e = c.DefaultElement();
        // An element without a value of its own sends its index: element 2 sends 2.0.
        return e < static_cast<int>(c.info.elementValues.size()) ? c.info.elementValues[e] : static_cast<float>(e);
    }
    if (c.IsSwitch()) return obs_data_get_bool(settings, c.key.c_str()) ? 1.0f : 0.0f;
    // Only a number counts: text or anything else stored under the name gives the default.
    double value = c.info.defaultValue;
    obs_data_item_t* item = obs_data_item_byname(settings, c.key.c_str());
    if (item != nullptr) {
        if (obs_data_item_gettype(item) == OBS_DATA_NUMBER) value = obs_data_item_get_double(item);
        // obs_data_item_byname returns a reference, which must be given back.
        obs_data_item_release(&item);
    }
    // clamp would let NaN through, as it compares false with both bounds.
    if (!std::isfinite(value)) return c.info.defaultValue;
    // Clamped as doubles before narrowing: with a range of 0 to 1 a stored 1.7 sends 1.0.
    return static_cast<float>(std::clamp(value, static_cast<double>(c.info.min), static_cast<double>(c.info.max)));
}

}  // namespace qvobs
