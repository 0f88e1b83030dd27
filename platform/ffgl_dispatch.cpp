/*
 * Answers the host's plugMain calls. DispatchPlugMain offers each code to AnswerGlobal first,
 * which replies from the registration, the shared prototype or, for a few table queries, the
 * instance named by the handle. Codes it declines need a live handle and go to AnswerInstance.
 * Instantiate copies the prototype's defaults into a new object, sets up its GL state and enters
 * it in the live set; Deinstantiate takes it out before tearing it down. The prototype and the
 * live set have separate locks, and exceptions pass through to the caller.
 */
#include "platform/ffgl_dispatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/ffgl_plugin.h"
#include "platform/ffgl_registration.h"
#include "platform/gl_loader.h"

namespace {

// Hosts may render from several threads, each with its own GL context: every process-wide
// structure here is locked. The locks are held for a lookup or a change of the structure, never
// across a frame, so two threads only wait for each other while instances come and go.

// The prototype: created under the exclusive lock, read under the shared one (PrototypeAccess).
std::shared_mutex g_prototypeMutex;
// Owned here. Null until a PrototypeAccess first needs it, and again after
// DestroyPrototypeInstance.
CFFGLPlugin* g_prototype = nullptr;

// Atomic, so the callback can be replaced while another thread reads it, without either of the
// locks.
std::atomic<FFLogCallback> g_logCallback{nullptr};

// Instances handed to the host. A handle the host passes back is only used when it is one of
// these, so a stale or foreign pointer gets FF_FAIL instead of a crash. Every call with a
// handle looks it up under the shared lock; making and destroying an instance take the
// exclusive one for the insert or erase alone.
struct LiveInstanceSet {
    std::shared_mutex mutex;
    // Addresses only, not ownership: an entry is added once its GL setup has succeeded and removed
    // before the object is deleted.
    std::unordered_set<CFFGLPlugin*> instances;
};

// A local static is built on first use, and by one thread only, so it does not depend on the order
// in which global objects are constructed.
LiveInstanceSet& LiveInstances() {
    static LiveInstanceSet live;
    return live;
}

const FFMixed kFail = FFMixedFromUInt(FF_FAIL);
const FFMixed kSuccess = FFMixedFromUInt(FF_SUCCESS);

// The cast does not touch the object; the address is merely compared with the known ones, so a
// stale pointer is never followed here. The lock ends with the lookup, so the host must not
// destroy an instance while another call on it is still running.
CFFGLPlugin* Instance(FFInstanceID id) {
    auto* plugin = static_cast<CFFGLPlugin*>(id);
    if (!plugin)
        return nullptr;
    LiveInstanceSet& live = LiveInstances();
    std::shared_lock<std::shared_mutex> lock(live.mutex);
    return live.instances.count(plugin) != 0 ? plugin : nullptr;
}

// A new instance's starting values: the prototype's defaults, copied so that the prototype's
// lock is not held while the instance compiles its programs.
struct DefaultValue {
    // Chooses which of the two values below is applied; the other is ignored.
    bool text = false;
    std::string defaultText;
    float value = 0.0f;
};

// Setting, reading and default queries all rely on this one test to choose between a string
// pointer and float bits. A new string type must be added here, or its pointer would be read as a
// float.
bool IsTextType(FFUInt32 type) {
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
}

// Nothing checks that the record has the type T; the function code alone implies it. Null stays
// null, so callers test the result before reading it.
template <typename T>
T* Record(FFMixed input) {
    return static_cast<T*>(input.PointerValue);
}

// Position i in the result is parameter i. The strings are copied, so the result stays valid if
// code 2 destroys the prototype afterwards. The shared lock is released on return, before the
// caller runs the factory.
std::vector<DefaultValue> PrototypeDefaults(bool* found) {
    std::vector<DefaultValue> defaults;
    PrototypeAccess prototype;
    *found = prototype.Get() != nullptr;
    if (!*found)
        return defaults;
    for (FFUInt32 i = 0; i < prototype.Get()->GetNumParams(); ++i) {
        const FFGLParameterEntry* entry = prototype.Get()->GetParamEntry(i);
        defaults.push_back(DefaultValue{IsTextType(entry->type), entry->defaultText, entry->defaultValue});
    }
    return defaults;
}

// Each step relies on the ones before it: parameter values are in place before InitGL, GL entry
// points are loaded before InitGL uses them, and the handle becomes known only when the instance
// is ready. A failure at any step leaves no entry in the live set.
FFMixed Instantiate(const FFGLViewportStruct* viewport) {
    const FFGLPluginRegistration* registration = RegisteredPlugin();
    bool prototypeFound = false;
    const std::vector<DefaultValue> defaults = PrototypeDefaults(&prototypeFound);
    if (!viewport || !registration || !prototypeFound)
        return kFail;
    // Owns the object until the release at the end, so every early return or exception deletes it.
    std::unique_ptr<CFFGLPlugin> plugin(registration->factory());
    if (!plugin)
        return kFail;
    // The values go through the plug-in's own setters, as the host's would. One refused default
    // ends the attempt before any GL work, when there is nothing to undo but the object.
    for (FFUInt32 i = 0; i < defaults.size(); ++i) {
        const FFUInt32 result = defaults[i].text ? plugin->SetTextParameter(i, defaults[i].defaultText.c_str())
                                                 : plugin->SetFloatParameter(i, defaults[i].value);
        if (result != FF_SUCCESS)
            return kFail;
    }
    if (!platform::InitGLLoaderOnce())
        return kFail;
    bool initialised = false;
    // DeInitGL follows a failed InitGL as well as one that throws, so it must cope with GL objects
    // that were only partly made.
    try {
        initialised = plugin->InitGL(viewport) == FF_SUCCESS;
    } catch (...) {
        plugin->DeInitGL();
        throw;
    }
    if (!initialised) {
        plugin->DeInitGL();
        return kFail;
    }
    LiveInstanceSet& live = LiveInstances();
    try {
        std::unique_lock<std::shared_mutex> lock(live.mutex);
        live.instances.insert(plugin.get());
    } catch (...) {
        plugin->DeInitGL();  // out of memory: no GL object may outlive the instance
        throw;
    }
    // From here the host's handle stands for the only ownership, until FF_DEINSTANTIATE_GL gives
    // it back.
    return FFMixedFromPointer(plugin.release());
}

FFMixed Deinstantiate(CFFGLPlugin* plugin) {
    // Out of the set first: from here on the handle is stale for every thread.
    {
        LiveInstanceSet& live = LiveInstances();
        std::unique_lock<std::shared_mutex> lock(live.mutex);
        // When two threads pass the same handle, erase returns 1 to one of them and 0 to the
        // other, so the teardown below runs once.
        if (live.instances.erase(plugin) == 0)
            return kFail;  // another thread destroyed it since the lookup
    }
    // A host may destroy an instance without sending FF_DISCONNECT; the plug-in still gets its
    // Disconnect, while its GL state exists.
    if (plugin->IsConnected()) {
        plugin->Disconnect();
        plugin->SetConnected(false);
    }
    plugin->DeInitGL();
    delete plugin;
    return kSuccess;
}

FFMixed SetParameter(CFFGLPlugin* plugin, const SetParameterStruct* record) {
    if (!record)
        return kFail;
    const FFGLParameterEntry* entry = plugin->GetParamEntry(record->ParameterNumber);
    if (!entry)
        return kFail;
    // The slot holds a string pointer for these types. It must not reach the float path, which
    // would take the pointer's low 32 bits for a number.
    if (IsTextType(entry->type))
        return FFMixedFromUInt(plugin->SetTextParameter(record->ParameterNumber,
                                             static_cast<const char*>(record->NewParameterValue.PointerValue)));
    // For example, 0x3F000000 is 0.5 and goes on to the setter, while 0x7FC00000 is a NaN and is
    // refused, leaving the old value in place.
    const float value = FFFloatFromBits(record->NewParameterValue.UIntValue);
    if (!std::isfinite(value))
        return kFail;  // NaN or infinity would poison uniforms and the CPU-side reads
    return FFMixedFromUInt(plugin->SetFloatParameter(record->ParameterNumber, value));
}

// An index without an entry is not refused here: it takes the float path, and the host receives
// the bits of whatever GetFloatParameter returns.
FFMixed GetParameter(CFFGLPlugin* plugin, FFUInt32 index) {
    const FFGLParameterEntry* entry = plugin->GetParamEntry(index);
    if (entry && IsTextType(entry->type))
        return FFMixedFromPointer(plugin->GetTextParameter(index));
    return FFMixedFromUInt(FFFloatBits(plugin->GetFloatParameter(index)));
}

// The input limits and orientation come from the prototype, so asking may run the factory. Without
// a prototype even the fixed answers become FF_FAIL, whereas an unknown capability is answered
// with 0, meaning not supported.
FFMixed Capability(FFUInt32 capability) {
    PrototypeAccess access;
    const CFFGLPlugin* prototype = access.Get();
    if (!prototype)
        return kFail;
    switch (capability) {
    case FF_CAP_SET_TIME:
        return FFMixedFromUInt(1);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
        return FFMixedFromUInt(prototype->GetMinInputs());
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
        return FFMixedFromUInt(prototype->GetMaxInputs());
    case FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION:
        return FFMixedFromUInt(prototype->IsTopLeftOrientationSupported() ? 1 : 0);
    default:
        return FFMixedFromUInt(0);
    }
}

// Copies at most maxToWrite characters, no terminator.
FFMixed CopyToHostBuffer(const std::string& text, const StringBufferStruct& buffer) {
    if (!buffer.address)
        return kFail;
    // Twelve characters with maxToWrite 8 copy the first eight and still succeed; an empty text
    // copies nothing and succeeds too.
    const size_t count = std::min<size_t>(text.size(), buffer.maxToWrite);
    std::memcpy(buffer.address, text.data(), count);
    return kSuccess;
}

// The gate to the second switch in AnswerGlobal, and the two lists must match. A code missing here
// never reaches its case there; one listed here without a case could create the prototype for
// nothing.
bool IsParameterQuery(FFUInt32 code) {
    switch (code) {
    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_RANGE:
    case FF_GET_NUM_FILE_EXTENSIONS:
    case FF_GET_FILE_EXTENSION:
    case FF_GET_PARAMETER_VISIBILITY:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_GET_PARAMETER_GROUP:
        return true;
    default:
        return false;
    }
}

// Codes that need no instance.
bool AnswerGlobal(FFUInt32 code, FFMixed input, FFInstanceID id, FFMixed& answer) {
    // True means that answer has been set, even if to FF_FAIL. False leaves it unset and passes
    // the code on to the instance handler.
    const FFGLPluginRegistration* registration = RegisteredPlugin();
    switch (code) {
    case FF_GET_INFO:
        // The host gets the address of the registration's own record, not a copy, so that record
        // must stay in place while the host may read it.
        answer = registration ? FFMixedFromPointer(&registration->info) : kFail;
        return true;
    case FF_GET_EXTENDED_INFO:
        answer = registration ? FFMixedFromPointer(&registration->extendedInfo) : kFail;
        return true;
    case FF_DEINITIALISE:
        // Live instances are unaffected. A later query that needs the prototype makes a new one.
        DestroyPrototypeInstance();
        answer = kSuccess;
        return true;
    case FF_INITIALISE_V2:
        // Succeeds if the factory can produce a prototype. The temporary holds the shared lock
        // only until the end of this statement.
        answer = PrototypeAccess().Get() ? kSuccess : kFail;
        return true;
    case FF_GET_PLUGIN_CAPS:
        answer = Capability(input.UIntValue);
        return true;
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
        answer = kFail;
        return true;
    case FF_GET_THUMBNAIL:
        // The size is zeroed although the call fails, so a host that reads the record anyway finds
        // an empty image.
        if (auto* thumbnail = Record<GetThumbnailStruct>(input)) {
            thumbnail->width = 0;
            thumbnail->height = 0;
        }
        answer = kFail;
        return true;
    case FF_INSTANTIATE_GL:
        answer = Instantiate(Record<const FFGLViewportStruct>(input));
        return true;
    default:
        break;
    }

    // Parameter-definition queries; only these bring the prototype to life.
    if (!IsParameterQuery(code))
        return false;
    // These answers can differ between instances: FF_SET_PARAMETER_ELEMENT_VALUE, for one, changes
    // the table of a single instance. Without a handle they fall back to the prototype.
    const bool perInstanceTable = code == FF_GET_NUM_PARAMETER_ELEMENTS ||
                                  code == FF_GET_PARAMETER_ELEMENT_NAME ||
                                  code == FF_GET_PARAMETER_ELEMENT_VALUE ||
                                  code == FF_GET_PARAMETER_VISIBILITY;
    // Codes with a handle read that instance's table and leave the prototype alone.
    std::optional<PrototypeAccess> prototype;
    if (!perInstanceTable || !id)
        prototype.emplace();
    // Null for a stale handle as well as for a missing prototype, so each case below has to allow
    // for a null table.
    const CFFGLPluginManager* table = prototype ? prototype->Get() : Instance(id);
    // Meaningful only for codes that pass a plain number. For those that pass a record it is just
    // part of a pointer, and the index is taken from the record instead.
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_GET_NUM_PARAMETERS:
        answer = FFMixedFromUInt(table ? table->GetNumParams() : 0);
        return true;
    case FF_GET_PARAMETER_NAME: {
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
        // Points into the prototype's own string, so it is good only until code 2 destroys the
        // prototype. An unknown index gives null, not FF_FAIL, which would look like an address.
        answer = FFMixedFromPointer(entry ? entry->name.c_str() : nullptr);
        return true;
    }
    case FF_GET_PARAMETER_DEFAULT: {
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
        if (!entry)
            answer = kFail;
        else
            answer = IsTextType(entry->type) ? FFMixedFromPointer(entry->defaultText.c_str()) : FFMixedFromUInt(FFFloatBits(entry->defaultValue));
        return true;
    }
    case FF_GET_PARAMETER_TYPE: {
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
        answer = entry ? FFMixedFromUInt(entry->type) : kFail;
        return true;
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
        // A stale handle or an unknown index fails, but no handle and no prototype counts as 0. An
        // option with three elements answers 3, and any other type answers 1.
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
        if (!table && !id)
            answer = FFMixedFromUInt(0);  // no prototype: a count of nothing
        else if (!entry)
            answer = kFail;
        else
            answer = FFMixedFromUInt(entry->type == FF_TYPE_OPTION ? static_cast<FFUInt32>(entry->elements.size()) : 1);
        return true;
    }
    case FF_GET_PARAMETER_USAGE: {
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
        answer = entry ? FFMixedFromUInt(entry->usage) : kFail;
        return true;
    }
    case FF_GET_PARAMETER_VISIBILITY: {
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
        answer = entry ? FFMixedFromUInt(entry->visibility) : kFail;
        return true;
    }
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_FILE_EXTENSION:
        answer = FFMixedFromPointer(nullptr);
        return true;
    case FF_GET_NUM_FILE_EXTENSIONS:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
        answer = FFMixedFromUInt(0);
        return true;
    case FF_GET_PARAMETER_ELEMENT_NAME: {
        const auto* query = Record<const GetParameterElementNameStruct>(input);
        const FFGLParameterEntry* entry = (query && table) ? table->GetParamEntry(query->ParameterNumber) : nullptr;
        // With three elements the valid numbers are 0 to 2. The test on entry comes first, so
        // elements is not read through null.
        const bool valid = entry && query->ElementNumber < entry->elements.size();
        answer = FFMixedFromPointer(valid ? entry->elements[query->ElementNumber].name.c_str() : nullptr);
        return true;
    }
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        const auto* query = Record<const GetParameterElementValueStruct>(input);
        const FFGLParameterEntry* entry = (query && table) ? table->GetParamEntry(query->ParameterNumber) : nullptr;
        const bool valid = entry && query->ElementNumber < entry->elements.size();
        answer = valid ? FFMixedFromUInt(FFFloatBits(entry->elements[query->ElementNumber].value)) : kFail;
        return true;
    }
    case FF_GET_RANGE: {
        auto* query = Record<GetRangeStruct>(input);
        const FFGLParameterEntry* entry = (query && table) ? table->GetParamEntry(query->parameterNumber) : nullptr;
        if (!entry) {
            answer = kFail;
        } else {
            // Written into the host's own record, which is left untouched when the parameter is
            // unknown.
            query->range = entry->range;
            answer = kSuccess;
        }
        return true;
    }
    case FF_GET_PARAMETER_GROUP: {
        const auto* query = Record<const GetStringStruct>(input);
        const FFGLParameterEntry* entry = (query && table) ? table->GetParamEntry(query->parameterNumber) : nullptr;
        answer = entry ? CopyToHostBuffer(entry->group, query->stringBuffer) : kFail;
        return true;
    }
    default:
        return false;
    }
}

// Expects a plugin that Instance has just found, so it is not null. Records are still checked case
// by case, since the host may pass null for any of them.
FFMixed AnswerInstance(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin) {
    switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
        if (const char* text = plugin->GetParameterDisplay(input.UIntValue))
            return FFMixedFromPointer(text);
        return kFail;
    case FF_SET_PARAMETER:
        return SetParameter(plugin, Record<const SetParameterStruct>(input));
    case FF_GET_PARAMETER:
        return GetParameter(plugin, input.UIntValue);
    case FF_GET_IN_PARAMETER_STATUS:
        return FFMixedFromUInt(plugin->GetInputStatus(input.UIntValue));
    case FF_PROCESS_OPENGL: {
        auto* frame = Record<ProcessOpenGLStruct>(input);
        return frame ? FFMixedFromUInt(plugin->ProcessOpenGL(frame)) : kFail;
    }
    case FF_DEINSTANTIATE_GL:
        // The object is gone when this succeeds; nothing may use plugin afterwards.
        return Deinstantiate(plugin);
    case FF_SET_TIME: {
        // The time comes by address because a double does not fit the slot on 32-bit builds.
        const auto* time = Record<const double>(input);
        if (!time || !std::isfinite(*time))
            return kFail;
        return FFMixedFromUInt(plugin->SetTime(*time));
    }
    case FF_CONNECT:
        // The flag follows the call, so if Connect throws, the instance stays marked as not
        // connected and Deinstantiate will not send it a Disconnect.
        plugin->Connect();
        plugin->SetConnected(true);
        return kSuccess;
    case FF_DISCONNECT:
        plugin->Disconnect();
        plugin->SetConnected(false);
        return kSuccess;
    case FF_RESIZE: {
        const auto* viewport = Record<const FFGLViewportStruct>(input);
        if (!viewport)
            return kFail;
        plugin->Resize(*viewport);
        return kSuccess;
    }
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
        const auto* record = Record<const SetParameterElementValueStruct>(input);
        // The non-const overload returns this instance's own entry, so the change below does not
        // reach the prototype or other instances.
        FFGLParameterEntry* entry = record ? plugin->GetParamEntry(record->ParameterNumber) : nullptr;
        if (!entry || record->ElementNumber >= entry->elements.size())
            return kFail;
        const float value = FFFloatFromBits(record->NewParameterValue.UIntValue);
        if (!std::isfinite(value))
            return kFail;  // hosts send element values back through code 8; keep them finite
        entry->elements[record->ElementNumber].value = value;
        return kSuccess;
    }
    case FF_SET_BEAT_INFO: {
        const auto* beat = Record<const SetBeatinfoStruct>(input);
        // Both numbers must be finite or neither is applied: a valid bpm with a NaN barPhase
        // leaves the earlier beat as it was.
        if (!beat || !std::isfinite(beat->bpm) || !std::isfinite(beat->barPhase))
            return kFail;
        plugin->SetBeatInfo(beat->bpm, beat->barPhase);
        return kSuccess;
    }
    case FF_SET_HOST_INFO: {
        const auto* host = Record<const SetHostinfoStruct>(input);
        if (!host)
            return kFail;
        plugin->SetHostInfo(host->name, host->version);
        return kSuccess;
    }
    case FF_SET_SAMPLE_RATE:
        plugin->SetSampleRate(input.UIntValue);
        return kSuccess;
    case FF_GET_PARAMETER_EVENTS: {
        auto* events = Record<GetParamEventsStruct>(input);
        if (!events)
            return kFail;
        plugin->RefreshParamEvents();
        events->numEvents = 0;  // no parameter of this plug-in raises events
        return kSuccess;
    }
    case FF_GET_PARAMETER_DISPLAY_NAME: {
        const auto* query = Record<const GetStringStruct>(input);
        const FFGLParameterEntry* entry = query ? plugin->GetParamEntry(query->parameterNumber) : nullptr;
        return entry ? CopyToHostBuffer(entry->displayName, query->stringBuffer) : kFail;
    }
    default:
        return kFail;
    }
}

}  // namespace

// A shared lock cannot be upgraded, and waiting for the exclusive one while holding it would block
// forever, so it is dropped and taken again. In the usual case the first pass creates the
// prototype and the loop ends; a factory that keeps returning null is tried at most three times
// here. If it throws, neither lock stays held.
PrototypeAccess::PrototypeAccess() : lock_(g_prototypeMutex) {
    // Made under the exclusive lock, then read under the shared one like any other query. A
    // code 2 of another thread may come in between; then it is made again (a factory that
    // fails leaves it null: the queries answer as without a plug-in).
    for (int attempt = 0; !g_prototype && attempt < 3; ++attempt) {
        lock_.unlock();
        {
            std::unique_lock<std::shared_mutex> exclusive(g_prototypeMutex);
            // Tested again because another thread may have made the prototype between the two
            // locks; a second one would overwrite and leak the first.
            if (!g_prototype) {
                if (const FFGLPluginRegistration* registration = RegisteredPlugin())
                    g_prototype = registration->factory();
            }
        }
        lock_.lock();
    }
    // Valid only while this object holds its shared lock. A pointer kept longer could outlive the
    // prototype.
    prototype_ = g_prototype;
}

// Only looks: unlike PrototypeAccess it does not create a missing prototype.
bool HasPrototypeInstance() {
    std::shared_lock<std::shared_mutex> lock(g_prototypeMutex);
    return g_prototype != nullptr;
}

// Must not be called by a thread that still holds a PrototypeAccess, as it would wait for itself.
void DestroyPrototypeInstance() {
    CFFGLPlugin* prototype = nullptr;
    {
        // Getting the exclusive lock means that no reader is left, and later ones find null. The
        // delete can then run outside the lock without holding up other queries.
        std::unique_lock<std::shared_mutex> lock(g_prototypeMutex);
        prototype = g_prototype;
        g_prototype = nullptr;
    }
    delete prototype;
}

// Null is stored like any other value, so users of StoredLogCallback must test for it.
void StoreLogCallback(FFLogCallback callback) {
    g_logCallback.store(callback);
}

FFLogCallback StoredLogCallback() {
    return g_logCallback.load();
}

FFMixed DispatchPlugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    // Has no value yet; it is read only when AnswerGlobal returns true.
    FFMixed answer;
    if (AnswerGlobal(functionCode, inputValue, instanceID, answer))
        return answer;
    CFFGLPlugin* plugin = Instance(instanceID);
    if (!plugin)
        return kFail;
    return AnswerInstance(functionCode, inputValue, plugin);
}
