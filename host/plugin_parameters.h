// What a host learns about a plug-in's parameters by asking plugMain (codes 4, 5, 6, 15, 41,
// 31, 35, 36 and 51), through whichever caller the host uses: the test host's checked calls or
// a plain call inside a host's own context (host/plugin_library.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ffgl.h"

namespace qvhost {

// Everything a host can learn about one parameter.
struct ParameterInfo {
    FFUInt32 index = 0;
    std::string name;         // code 5, e.g. "Motion_Mode"
    std::string displayName;  // code 51 (needs an instance; else empty)
    FFUInt32 type = 0;        // code 15: FF_TYPE_STANDARD, FF_TYPE_OPTION, ...
    float defaultValue = 0;   // code 6
    float min = 0, max = 1;   // code 41
    std::vector<std::string> elementNames;  // codes 31, 35 (option parameters)
    std::vector<float> elementValues;       // code 36

    bool IsOption() const { return type == FF_TYPE_OPTION; }
    std::string Describe() const;  // one line for listings
};

// One plugMain call: function code, input, instance (null for the prototype).
using PlugMainCall = std::function<FFMixed(FFUInt32, FFMixed, FFInstanceID)>;

// The whole parameter list (prototype queries; display names only when `instance` given).
std::vector<ParameterInfo> ReadParameters(const PlugMainCall& call, FFInstanceID instance = nullptr);

}  // namespace qvhost
