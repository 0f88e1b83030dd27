/*
 * Drives a plug-in through its plugMain entry point: methods pack an argument into an FFMixed,
 * send a function code and turn the answer into a bool, number, string or pointer. Load resolves
 * the exports and passes them to Attach, which stores them and by default initialises the plug-in.
 * Instance methods forward to PluginHost::Call with their id, so host and instance calls share one
 * path on which the optional checks run. The order is Load or Attach, Instantiate, instance calls,
 * Deinstantiate, Unload. An instance holds a raw pointer to its host and uses it even in its
 * destructor.
 */
#include "host/plugin_host.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/gl_textures.h"
#include "host/shared_library.h"

namespace qvhost {
namespace {

// A field filled to its last byte has no terminator, so the scan is also bounded by size: with
// size 4, the bytes A B 0 0 give "AB" and A B C D give "ABCD".
std::string Trimmed(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return std::string(field, n);
}

// Lower case, spaces and underscores alike.
std::string Loose(const std::string& s) {
    std::string out;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast. "Hue Shift" and "hue_shift" both become "hue_shift".
    for (char c : s) out += (c == ' ') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts the text only if strtof consumes it to the end: "0.5" passes, "0.5x" does not. *value is
// left untouched on failure.
bool ParseFloat(const std::string& text, float* value) {
    // With nothing to convert, strtof sets end to the start, which for an empty string is also its
    // end, so the test below would accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    *value = v;
    return true;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}


// The plug-in calls this through a function pointer, so it needs the FF_CALL calling convention. A
// null message is replaced because %s must not be given one.
void FF_CALL PrintPluginLog(char* message) {
    std::fprintf(stderr, "[plug-in log] %s\n", message ? message : "(null)");
}

}  // namespace

std::string FunctionCodeName(FFUInt32 code) {
    const char* name = nullptr;
    switch (code) {
        case FF_GET_INFO: name = "get info"; break;
        case FF_DEINITIALISE: name = "deinitialise"; break;
        case FF_GET_NUM_PARAMETERS: name = "number of parameters"; break;
        case FF_GET_PARAMETER_NAME: name = "parameter name"; break;
        case FF_GET_PARAMETER_DEFAULT: name = "parameter default"; break;
        case FF_GET_PARAMETER_DISPLAY: name = "parameter display text"; break;
        case FF_SET_PARAMETER: name = "set parameter"; break;
        case FF_GET_PARAMETER: name = "get parameter"; break;
        case FF_GET_PLUGIN_CAPS: name = "plug-in capability"; break;
        case FF_GET_EXTENDED_INFO: name = "extended info"; break;
        case FF_GET_PARAMETER_TYPE: name = "parameter type"; break;
        case FF_GET_IN_PARAMETER_STATUS: name = "input status"; break;
        case FF_PROCESS_OPENGL: name = "process frame"; break;
        case FF_INSTANTIATE_GL: name = "instantiate GL"; break;
        case FF_DEINSTANTIATE_GL: name = "de-instantiate GL"; break;
        case FF_SET_TIME: name = "set time"; break;
        case FF_CONNECT: name = "connect"; break;
        case FF_DISCONNECT: name = "disconnect"; break;
        case FF_RESIZE: name = "resize"; break;
        case FF_GET_NUM_PARAMETER_ELEMENTS: name = "number of parameter elements"; break;
        case FF_GET_PARAMETER_USAGE: name = "parameter usage"; break;
        case FF_GET_PLUGIN_SHORT_NAME: name = "short name"; break;
        case FF_INITIALISE_V2: name = "initialise"; break;
        case FF_GET_PARAMETER_ELEMENT_NAME: name = "parameter element name"; break;
        case FF_GET_PARAMETER_ELEMENT_VALUE: name = "parameter element value"; break;
        case FF_SET_PARAMETER_ELEMENT_VALUE: name = "set parameter element value"; break;
        case FF_SET_BEAT_INFO: name = "set beat info"; break;
        case FF_SET_HOST_INFO: name = "set host info"; break;
        case FF_SET_SAMPLE_RATE: name = "set sample rate"; break;
        case FF_GET_RANGE: name = "parameter range"; break;
        case FF_GET_THUMBNAIL: name = "thumbnail"; break;
        case FF_GET_NUM_FILE_EXTENSIONS: name = "number of file extensions"; break;
        case FF_GET_FILE_EXTENSION: name = "file extension"; break;
        case FF_GET_PARAMETER_VISIBILITY: name = "parameter visibility"; break;
        case FF_GET_PARAMETER_EVENTS: name = "parameter events"; break;
        case FF_GET_NUM_ELEMENT_SEPARATORS: name = "number of element separators"; break;
        case FF_GET_SEPARATOR_ELEMENT_INDEX: name = "element separator"; break;
        case FF_ENABLE_PLUGIN_CAP: name = "enable plug-in capability"; break;
        case FF_GET_PARAMETER_GROUP: name = "parameter group"; break;
        case FF_GET_PARAMETER_DISPLAY_NAME: name = "parameter display name"; break;
        default: name = "unknown"; break;
    }
    // The number is part of the text, so a code the switch does not list can still be identified.
    return "code " + std::to_string(code) + " (" + name + ")";
}

// ---------------------------------------------------------------------------------------
// PluginHost

namespace {
// Atomic because hosts may be constructed on one thread while another installs a factory.
std::atomic<CallChecksFactory> gCallChecks{nullptr};
// Violations() returns a reference, so a host without checks needs an empty list that outlives the
// call.
const std::vector<std::string> kNoViolations;
}  // namespace

void InstallCallChecks(CallChecksFactory factory) { gCallChecks.store(factory); }

PluginHost::PluginHost() {
    // Read once, so the null test and the call use the same pointer even if another thread
    // installs a different factory in between.
    const CallChecksFactory factory = gCallChecks.load();
    if (factory != nullptr) checks_ = factory();
}

// The body runs before the members are destroyed, so checks_ still exists for the deinitialise
// call that Unload makes.
PluginHost::~PluginHost() { Unload(); }

const std::vector<std::string>& PluginHost::Violations() const {
    return checks_ ? checks_->Violations() : kNoViolations;
}

void PluginHost::ClearViolations() {
    if (checks_) checks_->ClearViolations();
}

std::string PluginHost::ViolationReport() const { return checks_ ? checks_->Report() : std::string(); }

bool PluginHost::Load(const std::string& path, std::string* error, bool initialise) {
    // The previous plug-in goes first, so a Load that fails leaves the host empty rather than with
    // the old plug-in.
    Unload();
    void* library = OpenSharedLibrary(path, error);
    if (library == nullptr) return false;
    auto plugMain = reinterpret_cast<FFPlugMainFunc>(SharedLibrarySymbol(library, "plugMain"));
    auto setLog = reinterpret_cast<FFSetLogCallbackFunc>(SharedLibrarySymbol(library, "SetLogCallback"));
    // The handle is not in library_ yet, so Unload could not close it and this branch has to. If
    // both exports are absent, the message names plugMain.
    if (plugMain == nullptr || setLog == nullptr) {
        SetError(error, path + " does not export " +
                            std::string(plugMain == nullptr ? "plugMain" : "SetLogCallback"));
        CloseSharedLibrary(library);
        return false;
    }
    // Stored before Attach, because Attach calls Unload when initialising fails and Unload closes
    // the library through this member.
    library_ = library;
    path_ = path;
    if (!Attach(plugMain, setLog, error, initialise)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Leaves library_ alone: Load has set it beforehand, and for a plug-in attached directly to a
// fresh host it stays null, so Unload has no library to close.
bool PluginHost::Attach(FFPlugMainFunc plugMain, FFSetLogCallbackFunc setLogCallback, std::string* error,
                        bool initialise) {
    if (plugMain == nullptr || setLogCallback == nullptr) {
        SetError(error, "no plugMain or SetLogCallback to attach");
        return false;
    }
    plugMain_ = plugMain;
    setLogCallback_ = setLogCallback;
    // Installed before initialising, so messages the plug-in logs during code 34 are printed too.
    SetLogCallback(PrintPluginLog);
    // With initialise false, plugMain is not called here at all, and the caller can send code 34
    // later through Initialise().
    if (initialise && !Initialise()) {
        SetError(error, "initialise (code 34) failed");
        Unload();
        return false;
    }
    return true;
}

// plugMain_ marks whether something is loaded, so a second Unload does nothing. Deinitialise has
// to come before the library is closed, since it runs code inside it. checks_ is kept, so
// violations, including those from the deinitialise call, can still be read afterwards.
void PluginHost::Unload() {
    if (plugMain_ == nullptr) return;
    Deinitialise();  // also when a query re-created the prototype after an earlier code 2
    if (library_ != nullptr) CloseSharedLibrary(library_);
    library_ = nullptr;
    plugMain_ = nullptr;
    setLogCallback_ = nullptr;
    path_.clear();
}

// With nothing loaded the answer is FF_FAIL, so callers handle it like a refusal by the plug-in. A
// null instance addresses the plug-in itself rather than one of its instances.
FFMixed PluginHost::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    if (plugMain_ == nullptr) return FFMixedFromUInt(FF_FAIL);
    if (!stateChecks_ || !checks_) return plugMain_(code, input, instance);
    checks_->Before();
    const FFMixed result = plugMain_(code, input, instance);
    // The name is built on the checked path alone, so unchecked calls do not pay for the string.
    checks_->After(FunctionCodeName(code));
    return result;
}

FFMixed PluginHost::CallValue(FFUInt32 code, FFUInt32 value, FFInstanceID instance) {
    return Call(code, FFMixedFromUInt(value), instance);
}

FFMixed PluginHost::CallPointer(FFUInt32 code, const void* pointer, FFInstanceID instance) {
    return Call(code, FFMixedFromPointer(pointer), instance);
}

// This export is separate from plugMain and does not pass through Call, so it repeats the wrapping
// with the checks.
void PluginHost::SetLogCallback(FFLogCallback callback) {
    if (setLogCallback_ == nullptr) return;
    if (!stateChecks_ || !checks_) return setLogCallback_(callback);
    checks_->Before();
    setLogCallback_(callback);
    checks_->After("SetLogCallback");
}

bool PluginHost::Initialise() {
    const bool ok = CallValue(FF_INITIALISE_V2, 0).UIntValue == FF_SUCCESS;
    initialised_ = initialised_ || ok;
    return ok;
}

bool PluginHost::Deinitialise() {
    initialised_ = false;
    return CallValue(FF_DEINITIALISE, 0).UIntValue == FF_SUCCESS;
}

// FFMixed keeps a number or a pointer in the same storage, so failure is tested through UIntValue
// before the pointer is used. The record belongs to the plug-in: do not free it or keep it past
// Unload.
const PluginInfoStruct* PluginHost::Info() {
    const FFMixed r = CallValue(FF_GET_INFO, 0);
    if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) return nullptr;
    return static_cast<const PluginInfoStruct*>(r.PointerValue);
}

std::string PluginHost::Id() {
    const PluginInfoStruct* info = Info();
    return info ? Trimmed(info->PluginUniqueID, sizeof info->PluginUniqueID) : std::string();
}

std::string PluginHost::Name() {
    const PluginInfoStruct* info = Info();
    return info ? Trimmed(info->PluginName, sizeof info->PluginName) : std::string();
}

const PluginExtendedInfoStruct* PluginHost::ExtendedInfo() {
    const FFMixed r = CallValue(FF_GET_EXTENDED_INFO, 0);
    if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) return nullptr;
    return static_cast<const PluginExtendedInfoStruct*>(r.PointerValue);
}

// The answer is returned raw, so a failed call gives FF_FAIL, which is not zero. Compare with the
// expected value instead of testing for non-zero.
FFUInt32 PluginHost::Capability(FFUInt32 capability) { return CallValue(FF_GET_PLUGIN_CAPS, capability).UIntValue; }

FFUInt32 PluginHost::ParameterCount() {
    const FFUInt32 n = CallValue(FF_GET_NUM_PARAMETERS, 0).UIntValue;
    // FF_FAIL is a huge unsigned number; passed on as a count it would send loops such as the one
    // in FindParameter through billions of calls.
    return n == FF_FAIL ? 0 : n;
}

std::string PluginHost::ParameterName(FFUInt32 index) {
    const FFMixed r = CallValue(FF_GET_PARAMETER_NAME, index);
    if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) return std::string();
    // Copied into a std::string at once, so the result does not depend on what the plug-in later
    // does with its buffer.
    return static_cast<const char*>(r.PointerValue);
}

std::vector<ParameterInfo> PluginHost::Parameters(FFInstanceID instance) {
    // ReadParameters sees nothing but this function, so its queries go through Call and are
    // checked like other calls.
    return ReadParameters([this](FFUInt32 code, FFMixed input, FFInstanceID id) { return Call(code, input, id); },
                          instance);
}

// Asks the plug-in again on each lookup: one call for the count and one per name until an exact
// match. Code that sets values every frame does better to look the index up once and use the
// overloads that take it.
int PluginHost::FindParameter(const std::string& name) {
    const FFUInt32 count = ParameterCount();
    int loose = -1;
    for (FFUInt32 i = 0; i < count; ++i) {
        const std::string candidate = ParameterName(i);
        if (candidate == name) return static_cast<int>(i);
        // Remembers the first loose match and keeps looking for an exact one. With "Hue Shift" at
        // 0 and "hue_shift" at 1, "hue_shift" gives 1 and "HUE SHIFT" gives 0.
        if (loose < 0 && Loose(candidate) == Loose(name)) loose = static_cast<int>(i);
    }
    return loose;
}

std::unique_ptr<PluginInstance> PluginHost::Instantiate(int width, int height, std::string* error) {
    if (!Loaded()) {
        SetError(error, "no plug-in loaded");
        return nullptr;
    }
    // Lives on the stack, so the pointer handed to the plug-in is valid for the duration of the
    // call.
    FFGLViewportStruct viewport{0, 0, static_cast<FFGLuint>(width), static_cast<FFGLuint>(height)};
    const FFMixed r = CallPointer(FF_INSTANTIATE_GL, &viewport);
    if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) {
        SetError(error, "instantiate GL (code 18) failed for " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // The constructor is private and PluginHost is a friend, so plain new works here where
    // std::make_unique would not compile.
    return std::unique_ptr<PluginInstance>(new PluginInstance(this, r.PointerValue));
}

// ---------------------------------------------------------------------------------------
// PluginInstance

PluginInstance::~PluginInstance() {
    // After an explicit Deinstantiate the id is null, so code 19 is not sent twice.
    if (Alive()) Deinstantiate();
}

bool PluginInstance::SetTime(double seconds) {
    double time = seconds;
    return Call(FF_SET_TIME, FFMixedFromPointer(&time)).UIntValue == FF_SUCCESS;
}

bool PluginInstance::SetBeatInfo(float bpm, float barPhase) {
    SetBeatinfoStruct beat{bpm, barPhase};
    return Call(FF_SET_BEAT_INFO, FFMixedFromPointer(&beat)).UIntValue == FF_SUCCESS;
}

bool PluginInstance::SetHostInfo(const char* name, const char* version) {
    // The record is local and the two strings go over as the caller's own pointers, so they must
    // stay valid at least until the call returns.
    SetHostinfoStruct info{name, version};
    return Call(FF_SET_HOST_INFO, FFMixedFromPointer(&info)).UIntValue == FF_SUCCESS;
}

bool PluginInstance::SetSampleRate(FFUInt32 rate) { return Call(FF_SET_SAMPLE_RATE, FFMixedFromUInt(rate)).UIntValue == FF_SUCCESS; }

bool PluginInstance::Resize(int width, int height) {
    FFGLViewportStruct viewport{0, 0, static_cast<FFGLuint>(width), static_cast<FFGLuint>(height)};
    return Call(FF_RESIZE, FFMixedFromPointer(&viewport)).UIntValue == FF_SUCCESS;
}

bool PluginInstance::SetParameter(FFUInt32 index, float value) {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    // The float travels as its bit pattern in the integer member, not as a converted number: 1.0f
    // is sent as 0x3F800000, not as 1.
    set.NewParameterValue = FFMixedFromUInt(FFFloatBits(value));
    return Call(FF_SET_PARAMETER, FFMixedFromPointer(&set)).UIntValue == FF_SUCCESS;
}

// FF_FAIL has all bits set, which read as a float is itself a NaN, so no ordinary value can be
// mistaken for a failure.
float PluginInstance::GetParameter(FFUInt32 index) {
    const FFMixed r = Call(FF_GET_PARAMETER, FFMixedFromUInt(index));
    if (r.UIntValue == FF_FAIL) return std::numeric_limits<float>::quiet_NaN();
    return FFFloatFromBits(r.UIntValue);
}

std::string PluginInstance::DisplayText(FFUInt32 index) {
    const FFMixed r = Call(FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(index));
    if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) return std::string();
    return static_cast<const char*>(r.PointerValue);
}

std::string PluginInstance::DisplayName(FFUInt32 index) {
    // Here the plug-in writes into the host's buffer. It starts zeroed and the plug-in is offered
    // 255 of its 256 bytes, so the last one stays zero and ends the string even if the plug-in
    // adds no terminator.
    char buffer[256] = {};
    GetStringStruct query{};
    query.parameterNumber = index;
    query.stringBuffer.address = buffer;
    query.stringBuffer.maxToWrite = sizeof buffer - 1;
    if (Call(FF_GET_PARAMETER_DISPLAY_NAME, FFMixedFromPointer(&query)).UIntValue != FF_SUCCESS) return std::string();
    return buffer;
}

bool PluginInstance::SetParameter(const std::string& name, float value, std::string* error) {
    const int index = host_->FindParameter(name);
    if (index < 0) {
        SetError(error, "no parameter called \"" + name + "\"");
        return false;
    }
    if (!SetParameter(static_cast<FFUInt32>(index), value)) {
        SetError(error, "set parameter (code 8) failed for " + name);
        return false;
    }
    return true;
}

bool PluginInstance::SetParameter(const std::string& name, const std::string& element, std::string* error) {
    const int index = host_->FindParameter(name);
    if (index < 0) {
        SetError(error, "no parameter called \"" + name + "\"");
        return false;
    }
    const FFUInt32 p = static_cast<FFUInt32>(index);
    const FFUInt32 count = Call(FF_GET_NUM_PARAMETER_ELEMENTS, FFMixedFromUInt(p)).UIntValue;
    int found = -1;
    std::string known;
    // A failed count skips the loop and ends in the "no option" error with an empty list.
    for (FFUInt32 e = 0; count != FF_FAIL && e < count; ++e) {
        GetParameterElementNameStruct query{p, e};
        const FFMixed r = Call(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&query));
        if (r.UIntValue == FF_FAIL || r.PointerValue == nullptr) continue;
        const std::string candidate = static_cast<const char*>(r.PointerValue);
        // Gathers the names for the error message. The loop breaks early only on an exact match,
        // so when nothing is found the list holds each name the plug-in returned.
        known += (known.empty() ? "" : ", ") + candidate;
        if (candidate == element) {
            found = static_cast<int>(e);
            break;
        }
        // The first loose match is kept, but a later exact match still replaces it.
        if (found < 0 && Loose(candidate) == Loose(element)) found = static_cast<int>(e);
    }
    if (found < 0) {
        SetError(error, "parameter " + name + " has no option \"" + element + "\" (options: " + known + ")");
        return false;
    }
    GetParameterElementValueStruct query{p, static_cast<FFUInt32>(found)};
    const FFMixed value = Call(FF_GET_PARAMETER_ELEMENT_VALUE, FFMixedFromPointer(&query));
    // An element's value need not equal its position: if element 2 has the value 0.5, then 0.5 is
    // sent. If the plug-in gives no value, the index is sent, here 2.0.
    const float v = value.UIntValue == FF_FAIL ? static_cast<float>(found) : FFFloatFromBits(value.UIntValue);
    if (!SetParameter(p, v)) {
        SetError(error, "set parameter (code 8) failed for " + name + "=" + element);
        return false;
    }
    return true;
}

// An option is tried as an element name first and as a number second, so "4" picks an element
// named "4" if there is one and otherwise sends the value 4.0. That number goes out as the
// parameter's value and is not translated from an element index. Other types accept numbers alone.
bool PluginInstance::SetParameterFromText(const std::string& name, const std::string& text, std::string* error) {
    const int index = host_->FindParameter(name);
    if (index < 0) {
        SetError(error, "no parameter called \"" + name + "\"");
        return false;
    }
    float number = 0;
    const bool numeric = ParseFloat(text, &number);
    const FFUInt32 type = Call(FF_GET_PARAMETER_TYPE, FFMixedFromUInt(static_cast<FFUInt32>(index))).UIntValue;
    if (type == FF_TYPE_OPTION) {
        // Kept apart from *error, so a failed name lookup leaves no message behind when the number
        // then succeeds.
        std::string optionError;
        if (SetParameter(name, text, &optionError)) return true;  // element names win
        if (!numeric) {
            SetError(error, optionError);
            return false;
        }
    } else if (!numeric) {
        SetError(error, "parameter " + name + " needs a number, not \"" + text + "\"");
        return false;
    }
    return SetParameter(name, number, error);
}

// NaN stands both for an unknown name and for a failed query; use FindParameter to tell them
// apart.
float PluginInstance::GetParameter(const std::string& name) {
    const int index = host_->FindParameter(name);
    if (index < 0) return std::numeric_limits<float>::quiet_NaN();
    return GetParameter(static_cast<FFUInt32>(index));
}

bool PluginInstance::ProcessFrame(const InputTexture& input, const HostFramebuffer& target) {
    // Bound before the call, so the plug-in starts with the same framebuffer current that HostFBO
    // names.
    target.BindForFrame();
    const FFGLTextureStruct record = input.Record();
    return ProcessFrame(&record, target.Framebuffer()) == FF_SUCCESS;
}

FFUInt32 PluginInstance::ProcessFrame(const FFGLTextureStruct* input, FFGLuint hostFbo) {
    // The plug-in receives a non-const pointer, so it gets a copy and the caller's record cannot
    // be changed through it.
    FFGLTextureStruct copy{};
    FFGLTextureStruct* textures[1] = {nullptr};
    if (input) {
        copy = *input;
        textures[0] = &copy;
    }
    ProcessOpenGLStruct frame{};
    // Without an input the plug-in sees a count of 0 and a null array, not an array holding a null
    // entry.
    frame.numInputTextures = input ? 1 : 0;
    frame.inputTextures = input ? textures : nullptr;
    frame.HostFBO = hostFbo;
    return Call(FF_PROCESS_OPENGL, FFMixedFromPointer(&frame)).UIntValue;
}

bool PluginInstance::Deinstantiate() {
    if (!Alive()) return false;
    const bool ok = Call(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0)).UIntValue == FF_SUCCESS;
    // Cleared even when the plug-in reports failure, so neither a second call nor the destructor
    // sends this id again.
    id_ = nullptr;
    return ok;
}

}  // namespace qvhost
