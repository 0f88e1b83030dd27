/*
 * Reads a plug-in's parameter list one query at a time and formats an entry as a line of text.
 * ReadParameters receives the call as a function, so PluginHost and PluginLibrary share it while
 * each reaches plugMain in its own way. General definitions are asked for without an instance,
 * option elements with the one given, and display names only if there is one.
 */
#include "host/plugin_parameters.h"

#include <cstdio>

namespace qvhost {

std::string ParameterInfo::Describe() const {
    char buf[160];
    // snprintf cuts the text to fit the buffer, so a very long name can push out the range. The
    // display name and options are appended to the string afterwards and are not cut.
    std::snprintf(buf, sizeof buf, "%2u %-16s type %3u default %-8g range [%g, %g]", index, name.c_str(), type,
                  defaultValue, min, max);
    std::string line = buf;
    if (!displayName.empty() && displayName != name) line += " shown \"" + displayName + "\"";
    if (!elementNames.empty()) {
        line += " options:";
        for (size_t i = 0; i < elementNames.size(); ++i) line += (i ? ", " : " ") + elementNames[i];
    }
    return line;
}

std::vector<ParameterInfo> ReadParameters(const PlugMainCall& call, FFInstanceID instance) {
    const auto Value = [&call](FFUInt32 code, FFUInt32 value, FFInstanceID id = nullptr) {
        return call(code, FFMixedFromUInt(value), id);
    };
    const auto Pointer = [&call](FFUInt32 code, const void* pointer, FFInstanceID id = nullptr) {
        return call(code, FFMixedFromPointer(pointer), id);
    };
    std::vector<ParameterInfo> list;
    const FFUInt32 reported = Value(FF_GET_NUM_PARAMETERS, 0).UIntValue;
    // A failed count becomes 0 and the list comes back empty.
    const FFUInt32 count = reported == FF_FAIL ? 0 : reported;
    for (FFUInt32 i = 0; i < count; ++i) {
        ParameterInfo p;
        p.index = i;
        const FFMixed name = Value(FF_GET_PARAMETER_NAME, i);
        // If the query fails the name stays empty, but the entry is still added, so an entry's
        // position in the list equals its index.
        if (name.UIntValue != FF_FAIL && name.PointerValue != nullptr) p.name = static_cast<const char*>(name.PointerValue);
        p.type = Value(FF_GET_PARAMETER_TYPE, i).UIntValue;
        const FFMixed def = Value(FF_GET_PARAMETER_DEFAULT, i);
        // Text and file parameters have a string as default, so their answer must not be read as
        // float bits.
        if (p.type != FF_TYPE_TEXT && p.type != FF_TYPE_FILE) p.defaultValue = FFFloatFromBits(def.UIntValue);
        GetRangeStruct range{};
        range.parameterNumber = i;
        // A plug-in that does not answer leaves min and max as ParameterInfo initialises them.
        if (Pointer(FF_GET_RANGE, &range).UIntValue == FF_SUCCESS) {
            p.min = range.range.min;
            p.max = range.range.max;
        }
        if (p.type == FF_TYPE_OPTION) {
            const FFUInt32 elements = Value(FF_GET_NUM_PARAMETER_ELEMENTS, i, instance).UIntValue;
            for (FFUInt32 e = 0; elements != FF_FAIL && e < elements; ++e) {
                GetParameterElementNameStruct query{i, e};
                const FFMixed element = Pointer(FF_GET_PARAMETER_ELEMENT_NAME, &query, instance);
                // A missing name is stored as an empty string, which keeps elementNames and
                // elementValues the same length and in step.
                p.elementNames.push_back(element.UIntValue != FF_FAIL && element.PointerValue
                                             ? static_cast<const char*>(element.PointerValue)
                                             : std::string());
                const FFMixed value = Pointer(FF_GET_PARAMETER_ELEMENT_VALUE, &query, instance);
                // Without a value from the plug-in the index stands in, so element 2 gets 2.0, the
                // same fallback that PluginInstance::SetParameter uses.
                p.elementValues.push_back(value.UIntValue == FF_FAIL ? static_cast<float>(e)
                                                                     : FFFloatFromBits(value.UIntValue));
            }
        }
        if (instance != nullptr) {
            char buffer[256] = {};
            GetStringStruct query{};
            query.parameterNumber = i;
            query.stringBuffer.address = buffer;
            query.stringBuffer.maxToWrite = sizeof buffer - 1;  // plug-in adds no terminator
            if (Pointer(FF_GET_PARAMETER_DISPLAY_NAME, &query, instance).UIntValue == FF_SUCCESS)
                p.displayName = buffer;
        }
        list.push_back(std::move(p));
    }
    return list;
}

}  // namespace qvhost
