/*
 * Holds the one plug-in registration of the module. Constructing a CFFGLPluginInfo fills a
 * function-local static record and then raises a flag; RegisteredPlugin hands out that record only
 * once the flag is set. Both statics come into being on first use, so registration works from a
 * static initialiser in any translation unit, whatever order those units are initialised in.
 */
#include "platform/ffgl_registration.h"

#include <algorithm>
#include <cstring>

namespace {

// The empty braces zero the record, so the factory is null before registration.
FFGLPluginRegistration& Registration() {
    static FFGLPluginRegistration registration{};
    return registration;
}

// A separate flag, because the record itself always exists and its address cannot tell whether it
// was filled.
bool& IsRegistered() {
    static bool registered = false;
    return registered;
}

// Copies text into a fixed field without terminator, padding with zeros.
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
    // Clearing first gives the padding and also covers null text, which leaves the field all
    // zeros. Text of N or more characters fills the field completely: "ABCD" in a field of 4 has
    // no terminator, so readers must go by the field size.
    std::memset(field, 0, N);
    if (text)
        std::memcpy(field, text, std::min(N, std::strlen(text)));
}

}  // namespace

// The object itself keeps nothing; its constructor exists for the effect on the shared record. A
// second construction overwrites each field set here, also for callers that already hold the
// pointer from RegisteredPlugin.
CFFGLPluginInfo::CFFGLPluginInfo(FFGLPluginFactory factory, const char* uniqueId, const char* name,
                                 FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 versionMajor,
                                 FFUInt32 versionMinor, FFUInt32 pluginType,
                                 const char* description, const char* about) {
    FFGLPluginRegistration& r = Registration();
    r.info.APIMajorVersion = apiMajor;
    r.info.APIMinorVersion = apiMinor;
    CopyField(r.info.PluginUniqueID, uniqueId);
    CopyField(r.info.PluginName, name);
    r.info.PluginType = pluginType;
    r.extendedInfo.PluginMajorVersion = versionMajor;
    r.extendedInfo.PluginMinorVersion = versionMinor;
    // Description and About are kept as pointers, unlike the ID and name above, so both texts must
    // live as long as the registration; string literals do.
    r.extendedInfo.Description = description;
    r.extendedInfo.About = about;
    r.extendedInfo.FreeFrameExtendedDataSize = 0;
    r.extendedInfo.FreeFrameExtendedDataBlock = nullptr;
    r.factory = factory;
    // Set last, so RegisteredPlugin does not return a half-filled record to code called earlier in
    // the sequence.
    IsRegistered() = true;
}

const FFGLPluginRegistration* RegisteredPlugin() {
    return IsRegistered() ? &Registration() : nullptr;
}
