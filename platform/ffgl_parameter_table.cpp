/*
 * Builds and reads the parameter table that the dispatcher's queries are answered from. The
 * setters create entries on demand through EntryAt, while GetParamEntry never grows the table and
 * returns null past its end. SetParamInfo resets an entry, so it has to come before the calls that
 * add elements, a range or a display name.
 */
#include "platform/ffgl_parameter_table.h"

#include <algorithm>

namespace {
constexpr FFUInt64 kDisplayNameChangedEvent = 1u << 1;
}

const FFGLParameterEntry* CFFGLPluginManager::GetParamEntry(FFUInt32 index) const {
    return index < params_.size() ? &params_[index] : nullptr;
}

FFGLParameterEntry* CFFGLPluginManager::GetParamEntry(FFUInt32 index) {
    return index < params_.size() ? &params_[index] : nullptr;
}

// Writing index 5 in a table of two makes six entries, with 2 to 4 at their defaults. Growth may
// move entries, so earlier pointers and references must not be kept across it.
FFGLParameterEntry& CFFGLPluginManager::EntryAt(FFUInt32 index) {
    if (index >= params_.size())
        params_.resize(static_cast<size_t>(index) + 1);
    return params_[index];
}

void CFFGLPluginManager::SetParamInfo(FFUInt32 index, const std::string& name, FFUInt32 type,
                                      float defaultValue) {
    FFGLParameterEntry& entry = EntryAt(index);
    entry = FFGLParameterEntry{};
    entry.name = name;
    entry.displayName = name;
    entry.type = type;
    // A standard default of 1.5 is stored as 1.0; other types keep the value as given.
    entry.defaultValue = type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
}

void CFFGLPluginManager::SetTextParamInfo(FFUInt32 index, const std::string& name, FFUInt32 type,
                                          const std::string& defaultText) {
    SetParamInfo(index, name, type, 0.0f);
    EntryAt(index).defaultText = defaultText;
}

void CFFGLPluginManager::SetOptionParamInfo(FFUInt32 index, const std::string& name,
                                            FFUInt32 elementCount, float defaultValue) {
    SetParamInfo(index, name, FF_TYPE_OPTION, defaultValue);
    // SetParamInfo has just emptied the list, so these are all blank until SetParamElementInfo
    // fills them.
    EntryAt(index).elements.resize(elementCount);
}

void CFFGLPluginManager::SetParamElementInfo(FFUInt32 index, FFUInt32 element,
                                             const std::string& name, float value) {
    FFGLParameterEntry& entry = EntryAt(index);
    if (element >= entry.elements.size())
        entry.elements.resize(static_cast<size_t>(element) + 1);
    entry.elements[element] = {name, value};
}

void CFFGLPluginManager::OverrideParamDefault(FFUInt32 index, float defaultValue) {
    // Stored as given, without the clamp that SetParamInfo applies to standard parameters.
    EntryAt(index).defaultValue = defaultValue;
}

void CFFGLPluginManager::SetParamRange(FFUInt32 index, float min, float max) {
    EntryAt(index).range = {min, max};
}

void CFFGLPluginManager::SetParamDisplayName(FFUInt32 index, const std::string& displayName,
                                             bool notifyHost) {
    FFGLParameterEntry& entry = EntryAt(index);
    entry.displayName = displayName;
    if (notifyHost)
        entry.pendingEvents |= kDisplayNameChangedEvent;
}
