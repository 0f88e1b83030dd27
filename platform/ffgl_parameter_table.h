// The host-side parameter table: what the host is told about each parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ffgl.h"

struct FFGLParameterElement {
    std::string name;
    float value = 0.0f;
};

struct FFGLParameterEntry {
    std::string name;
    FFUInt32 type = FF_TYPE_STANDARD;
    float defaultValue = 0.0f;
    std::string defaultText;  // text and file parameters
    RangeStruct range{0.0f, 1.0f};
    std::vector<FFGLParameterElement> elements;
    std::string displayName;
    std::string group;
    FFUInt32 visibility = 1;
    FFUInt32 usage = 0;
    FFUInt64 pendingEvents = 0;
};

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager() = default;

    FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params_.size()); }
    // Null for an index out of range.
    const FFGLParameterEntry* GetParamEntry(FFUInt32 index) const;
    FFGLParameterEntry* GetParamEntry(FFUInt32 index);

    // Registers (or re-registers) the entry at index; standard parameters get their default
    // clamped into 0..1 here, as hosts expect of the table.
    void SetParamInfo(FFUInt32 index, const std::string& name, FFUInt32 type, float defaultValue);
    void SetTextParamInfo(FFUInt32 index, const std::string& name, FFUInt32 type,
                          const std::string& defaultText);
    void SetOptionParamInfo(FFUInt32 index, const std::string& name, FFUInt32 elementCount,
                            float defaultValue);
    void SetParamElementInfo(FFUInt32 index, FFUInt32 element, const std::string& name, float value);
    void OverrideParamDefault(FFUInt32 index, float defaultValue);
    void SetParamRange(FFUInt32 index, float min, float max);
    void SetParamDisplayName(FFUInt32 index, const std::string& displayName, bool notifyHost);

private:
    FFGLParameterEntry& EntryAt(FFUInt32 index);

    std::vector<FFGLParameterEntry> params_;
};
