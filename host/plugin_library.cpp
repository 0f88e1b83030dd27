/*
 * Loads a plug-in library and forwards calls to its plugMain without any checks around them.
 * Instances are bare ids that the caller keeps and passes back, so nothing here tracks or releases
 * them. Load comes first, then Instantiate, the calls on that id, Deinstantiate for each id, and
 * Unload last. plugMain_ is set once initialising has succeeded and also serves as the loaded
 * flag.
 */
#include "host/plugin_library.h"

#include "host/shared_library.h"

namespace qvhost {

PluginLibrary::~PluginLibrary() { Unload(); }

// Works on local variables until everything has succeeded, so a failed Load closes the handle
// itself and leaves the object unloaded. A plug-in loaded earlier is gone either way.
bool PluginLibrary::Load(const std::string& path, FFLogCallback log, std::string* error) {
    Unload();
    void* library = OpenSharedLibrary(path, error);
    if (library == nullptr) return false;
    auto plugMain = reinterpret_cast<FFPlugMainFunc>(SharedLibrarySymbol(library, "plugMain"));
    auto setLog = reinterpret_cast<FFSetLogCallbackFunc>(SharedLibrarySymbol(library, "SetLogCallback"));
    if (plugMain == nullptr) {
        if (error) *error = path + " does not export plugMain";
        CloseSharedLibrary(library);
        return false;
    }
    // This export is optional here, while PluginHost::Load insists on it; without it, log is not
    // used. It is set before code 34 so that messages from initialising arrive.
    if (setLog != nullptr) setLog(log);
    if (plugMain(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr).UIntValue != FF_SUCCESS) {
        if (error) *error = path + ": initialise (code 34) failed";
        CloseSharedLibrary(library);
        return false;
    }
    library_ = library;
    plugMain_ = plugMain;
    return true;
}

void PluginLibrary::Unload() {
    if (plugMain_ == nullptr) return;
    // Has to run while the library is still open, since plugMain_ points into it.
    plugMain_(FF_DEINITIALISE, FFMixedFromUInt(0), nullptr);
    CloseSharedLibrary(library_);
    library_ = nullptr;
    plugMain_ = nullptr;
}

FFMixed PluginLibrary::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
    // The methods below rely on this answer: with nothing loaded they return false, null or an
    // empty result without a test of their own.
    if (plugMain_ == nullptr) return FFMixedFromUInt(FF_FAIL);
    return plugMain_(code, input, instance);
}

std::string PluginLibrary::Name() const {
    const FFMixed r = Call(FF_GET_INFO, FFMixedFromUInt(0));
    if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) return std::string();
    const auto* info = static_cast<const PluginInfoStruct*>(r.PointerValue);
    // The name field may be full and lack a terminator, so the scan stops at its size.
    size_t n = 0;
    while (n < sizeof info->PluginName && info->PluginName[n] != '\0') ++n;
    return std::string(info->PluginName, n);
}

std::vector<ParameterInfo> PluginLibrary::Parameters(FFInstanceID instance) const {
    return ReadParameters([this](FFUInt32 code, FFMixed input, FFInstanceID id) { return Call(code, input, id); },
                          instance);
}

FFInstanceID PluginLibrary::Instantiate(int width, int height) const {
    // Refused before the casts, which would turn a width of -1 into 4294967295.
    if (width <= 0 || height <= 0) return nullptr;
    FFGLViewportStruct viewport{0, 0, static_cast<FFGLuint>(width), static_cast<FFGLuint>(height)};
    const FFMixed r = Call(FF_INSTANTIATE_GL, FFMixedFromPointer(&viewport));
    // A null pointer in the answer also comes out as null, so callers need a single test.
    return r.UIntValue == FF_FAIL ? nullptr : r.PointerValue;
}

bool PluginLibrary::Resize(FFInstanceID instance, int width, int height) const {
    // A null id would address the plug-in itself instead of an instance, so it is rejected before
    // the call.
    if (instance == nullptr || width <= 0 || height <= 0) return false;
    FFGLViewportStruct viewport{0, 0, static_cast<FFGLuint>(width), static_cast<FFGLuint>(height)};
    return Call(FF_RESIZE, FFMixedFromPointer(&viewport), instance).UIntValue == FF_SUCCESS;
}

bool PluginLibrary::SetTime(FFInstanceID instance, double seconds) const {
    if (instance == nullptr) return false;
    double time = seconds;
    return Call(FF_SET_TIME, FFMixedFromPointer(&time), instance).UIntValue == FF_SUCCESS;
}

bool PluginLibrary::SetParameter(FFInstanceID instance, FFUInt32 index, float value) const {
    if (instance == nullptr) return false;
    SetParameterStruct set{};
    set.ParameterNumber = index;
    set.NewParameterValue = FFMixedFromUInt(FFFloatBits(value));
    return Call(FF_SET_PARAMETER, FFMixedFromPointer(&set), instance).UIntValue == FF_SUCCESS;
}

bool PluginLibrary::ProcessFrame(FFInstanceID instance, const FFGLTextureStruct& input, FFGLuint hostFbo) const {
    if (instance == nullptr) return false;
    // The record type is passed as non-const, so the plug-in works on a copy of the caller's
    // input.
    FFGLTextureStruct copy = input;
    FFGLTextureStruct* textures[1] = {&copy};
    ProcessOpenGLStruct frame{};
    frame.numInputTextures = 1;
    frame.inputTextures = textures;
    frame.HostFBO = hostFbo;
    return Call(FF_PROCESS_OPENGL, FFMixedFromPointer(&frame), instance).UIntValue == FF_SUCCESS;
}

// The caller's id is not cleared, so the caller must drop it after this call and not pass it in
// again.
bool PluginLibrary::Deinstantiate(FFInstanceID instance) const {
    if (instance == nullptr) return false;
    return Call(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0), instance).UIntValue == FF_SUCCESS;
}

}  // namespace qvhost
