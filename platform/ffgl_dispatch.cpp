#include "platform/ffgl_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "platform/ffgl_plugin.h"
#include "platform/ffgl_registration.h"
#include "platform/gl_loader.h"

namespace {

CFFGLPlugin* g_prototype = nullptr;
FFLogCallback g_logCallback = nullptr;

// Instances handed to the host. A handle the host passes back is only used when it is one of
// these, so a stale or foreign pointer gets FF_FAIL instead of a crash.
std::unordered_set<CFFGLPlugin*>& LiveInstances() {
    static std::unordered_set<CFFGLPlugin*> instances;
    return instances;
}

const FFMixed kFail = FFMixedFromUInt(FF_FAIL);
const FFMixed kSuccess = FFMixedFromUInt(FF_SUCCESS);

CFFGLPlugin* Instance(FFInstanceID id) {
    auto* plugin = static_cast<CFFGLPlugin*>(id);
    if (!plugin || LiveInstances().count(plugin) == 0)
        return nullptr;
    return plugin;
}

// The table of codes 31, 35, 36 and 45: the instance's when a handle is given.
const CFFGLPluginManager* ParameterTable(FFInstanceID id) {
    if (id)
        return Instance(id);
    return PrototypeInstance();
}

bool IsTextType(FFUInt32 type) {
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
}

template <typename T>
T* Record(FFMixed input) {
    return static_cast<T*>(input.PointerValue);
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
    const FFGLPluginRegistration* registration = RegisteredPlugin();
    CFFGLPlugin* prototype = PrototypeInstance();
    if (!viewport || !registration || !prototype)
        return kFail;
    std::unique_ptr<CFFGLPlugin> plugin(registration->factory());
    if (!plugin)
        return kFail;
    for (FFUInt32 i = 0; i < prototype->GetNumParams(); ++i) {
        const FFGLParameterEntry* entry = prototype->GetParamEntry(i);
        const FFUInt32 result = IsTextType(entry->type)
                                    ? plugin->SetTextParameter(i, entry->defaultText.c_str())
                                    : plugin->SetFloatParameter(i, entry->defaultValue);
        if (result != FF_SUCCESS)
            return kFail;
    }
    if (!platform::InitGLLoaderOnce())
        return kFail;
    LiveInstances().reserve(LiveInstances().size() + 1);  // the insert below cannot throw
    bool initialised = false;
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
    LiveInstances().insert(plugin.get());
    return FFMixedFromPointer(plugin.release());
}

FFMixed Deinstantiate(CFFGLPlugin* plugin) {
    if (plugin->IsConnected()) {
        plugin->Disconnect();
        plugin->SetConnected(false);
    }
    plugin->DeInitGL();
    LiveInstances().erase(plugin);
    delete plugin;
    return kSuccess;
}

FFMixed SetParameter(CFFGLPlugin* plugin, const SetParameterStruct* record) {
    if (!record)
        return kFail;
    const FFGLParameterEntry* entry = plugin->GetParamEntry(record->ParameterNumber);
    if (!entry)
        return kFail;
    if (IsTextType(entry->type))
        return FFMixedFromUInt(plugin->SetTextParameter(record->ParameterNumber,
                                             static_cast<const char*>(record->NewParameterValue.PointerValue)));
    const float value = FFFloatFromBits(record->NewParameterValue.UIntValue);
    if (!std::isfinite(value))
        return kFail;  // NaN or infinity would poison uniforms and the CPU-side reads
    return FFMixedFromUInt(plugin->SetFloatParameter(record->ParameterNumber, value));
}

FFMixed GetParameter(CFFGLPlugin* plugin, FFUInt32 index) {
    const FFGLParameterEntry* entry = plugin->GetParamEntry(index);
    if (entry && IsTextType(entry->type))
        return FFMixedFromPointer(plugin->GetTextParameter(index));
    return FFMixedFromUInt(FFFloatBits(plugin->GetFloatParameter(index)));
}

FFMixed Capability(FFUInt32 capability) {
    CFFGLPlugin* prototype = PrototypeInstance();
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
    const size_t count = std::min<size_t>(text.size(), buffer.maxToWrite);
    std::memcpy(buffer.address, text.data(), count);
    return kSuccess;
}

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
    const FFGLPluginRegistration* registration = RegisteredPlugin();
    switch (code) {
    case FF_GET_INFO:
        answer = registration ? FFMixedFromPointer(&registration->info) : kFail;
        return true;
    case FF_GET_EXTENDED_INFO:
        answer = registration ? FFMixedFromPointer(&registration->extendedInfo) : kFail;
        return true;
    case FF_DEINITIALISE:
        DestroyPrototypeInstance();
        answer = kSuccess;
        return true;
    case FF_INITIALISE_V2:
        answer = PrototypeInstance() ? kSuccess : kFail;
        return true;
    case FF_GET_PLUGIN_CAPS:
        answer = Capability(input.UIntValue);
        return true;
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
        answer = kFail;
        return true;
    case FF_GET_THUMBNAIL:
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
    const bool perInstanceTable = code == FF_GET_NUM_PARAMETER_ELEMENTS ||
                                  code == FF_GET_PARAMETER_ELEMENT_NAME ||
                                  code == FF_GET_PARAMETER_ELEMENT_VALUE ||
                                  code == FF_GET_PARAMETER_VISIBILITY;
    const CFFGLPluginManager* table = perInstanceTable ? ParameterTable(id) : PrototypeInstance();
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_GET_NUM_PARAMETERS:
        answer = FFMixedFromUInt(table ? table->GetNumParams() : 0);
        return true;
    case FF_GET_PARAMETER_NAME: {
        const FFGLParameterEntry* entry = table ? table->GetParamEntry(index) : nullptr;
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
        return Deinstantiate(plugin);
    case FF_SET_TIME: {
        const auto* time = Record<const double>(input);
        if (!time || !std::isfinite(*time))
            return kFail;
        return FFMixedFromUInt(plugin->SetTime(*time));
    }
    case FF_CONNECT:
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

CFFGLPlugin* PrototypeInstance() {
    if (!g_prototype) {
        if (const FFGLPluginRegistration* registration = RegisteredPlugin())
            g_prototype = registration->factory();
    }
    return g_prototype;
}

bool HasPrototypeInstance() {
    return g_prototype != nullptr;
}

void DestroyPrototypeInstance() {
    delete g_prototype;
    g_prototype = nullptr;
}

void StoreLogCallback(FFLogCallback callback) {
    g_logCallback = callback;
}

FFLogCallback StoredLogCallback() {
    return g_logCallback;
}

FFMixed DispatchPlugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    FFMixed answer;
    if (AnswerGlobal(functionCode, inputValue, instanceID, answer))
        return answer;
    CFFGLPlugin* plugin = Instance(instanceID);
    if (!plugin)
        return kFail;
    return AnswerInstance(functionCode, inputValue, plugin);
}
