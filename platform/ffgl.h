// FFGL 2 binary interface: scalar types, function codes, constants and the records that
// travel through plugMain. Written for binary compatibility with FFGL 2 hosts.
#pragma once

#include <cstdint>
#include <cstring>

typedef uint32_t FFUInt32;
typedef uint64_t FFUInt64;
// Opaque to the host. The dispatcher hands out the address of its plug-in object here, and looks
// the address up among the live instances before it uses one that comes back.
typedef void* FFInstanceID;
typedef unsigned int FFGLuint;  // GLuint without pulling GL headers into host code

// One untagged slot for both directions. The function code, and for parameter values the
// parameter's type, decide which member is meaningful, so both sides must agree on them before
// reading.
typedef union FFMixed {
    FFUInt32 UIntValue;
    void* PointerValue;
} FFMixed;

// The union crosses plugMain by value, so another size would change how arguments and results are
// passed.
static_assert(sizeof(FFMixed) == sizeof(void*), "FFMixed must be pointer sized");

// Building and reading FFMixed values. Floats travel as their 32-bit pattern.
inline FFMixed FFMixedFromUInt(FFUInt32 value) {
    // With the slot cleared first, FF_FAIL reads as 0x00000000FFFFFFFF through the pointer member
    // on little-endian 64-bit machines, not with stray upper bits.
    FFMixed mixed;
    mixed.PointerValue = nullptr;  // clear the upper half on 64-bit
    mixed.UIntValue = value;
    return mixed;
}

// Only the address travels: ownership stays where it was, and the pointed-to data must outlive the
// receiver's use of it. Dropping const does not make the data writable.
inline FFMixed FFMixedFromPointer(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

// The bytes are copied because reading a float through an integer pointer would break the aliasing
// rules. For example, 1.0f becomes 0x3F800000, not the integer 1.
inline FFUInt32 FFFloatBits(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Accepts every bit pattern, NaN and infinity included, so callers that need a finite number must
// test the result.
inline float FFFloatFromBits(FFUInt32 bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

#if defined(_WIN32)
// On 32-bit Windows a caller with another convention would corrupt the stack, so the function
// pointer types below carry it too.
#define FF_CALL __stdcall
#if defined(QV_FFGL_ENTRY_POINTS_HIDDEN)
// Linked into another DLL (the frei0r filter) that exports only its own entry points.
#define FF_EXPORT
#else
#define FF_EXPORT __declspec(dllexport)
#endif
#else
#define FF_CALL
// Keeps the entry points visible when the library is built with hidden symbols by default.
#define FF_EXPORT __attribute__((visibility("default")))
#endif

enum : FFUInt32 {
    FF_SUCCESS = 0,
    FF_FAIL = 0xFFFFFFFFu,
};

// Function codes.
enum : FFUInt32 {
    // These numbers are the contract with the host and must not be renumbered. A code the
    // dispatcher has no case for ends in FF_FAIL.
    FF_GET_INFO = 0,
    FF_DEINITIALISE = 2,
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_GET_EXTENDED_INFO = 13,
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_IN_PARAMETER_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEAT_INFO = 38,
    FF_SET_HOST_INFO = 39,
    FF_SET_SAMPLE_RATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_EXTENSIONS = 43,
    FF_GET_FILE_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAMETER_GROUP = 50,
    FF_GET_PARAMETER_DISPLAY_NAME = 51,
};

// Plug-in types and capabilities.
enum : FFUInt32 {
    FF_EFFECT = 0,
    FF_CAP_SET_TIME = 5,
    FF_CAP_MINIMUM_INPUT_FRAMES = 10,
    FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
    FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

// Parameter type codes.
enum : FFUInt32 {
    // FF_TYPE_TEXT and FF_TYPE_FILE values travel as string pointers, the other types as float
    // bits.
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_OPTION = 11,
    FF_TYPE_BUFFER = 12,
    FF_TYPE_FILE = 14,
    FF_TYPE_TEXT = 100,
    FF_TYPE_HUE = 200,
    FF_TYPE_SATURATION = 201,
    FF_TYPE_BRIGHTNESS = 202,
    FF_TYPE_ALPHA = 203,
};

// Both character arrays have a fixed width, so a four-character ID fills its field and has no
// terminator.
struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

// On 64-bit builds the value sits at offset 8, after four bytes of padding. Packing the record
// would move it.
struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min;
    float max;
};

// The host fills in the number; the range is written back into the same record.
struct GetRangeStruct {
    FFUInt32 parameterNumber;
    RangeStruct range;
};

// The text is written without a terminator: five characters in an 8-byte buffer leave the last
// three bytes as the host had them.
struct StringBufferStruct {
    char* address;
    FFUInt32 maxToWrite;
};

struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
    FFGLuint x;
    FFGLuint y;
    FFGLuint width;
    FFGLuint height;
};

struct FFGLTextureStruct {
    FFUInt32 Width;
    FFUInt32 Height;
    FFUInt32 HardwareWidth;
    FFUInt32 HardwareHeight;
    FFGLuint Handle;
};

struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures;
    FFGLuint HostFBO;
};

struct GetParameterElementNameStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

typedef GetParameterElementNameStruct GetParameterElementValueStruct;

// Unlike SetParameterStruct, the value here is read as float bits whatever the parameter's type.
struct SetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

struct GetParameterElementSeparatorStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 SeparatorIndex;
};

struct GetFileExtensionStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ExtensionNumber;
};

struct ParamEventStruct {
    FFUInt32 ParameterNumber;
    FFUInt64 eventFlags;
};

struct GetParamEventsStruct {
    FFUInt32 numEvents;
    ParamEventStruct* events;
};

typedef void(FF_CALL* FFLogCallback)(char*);
// For code that looks the exports up at run time; the signatures must stay in step with the
// declarations below.
typedef FFMixed(FF_CALL* FFPlugMainFunc)(FFUInt32 functionCode, FFMixed inputValue,
                                         FFInstanceID instanceID);
typedef void(FF_CALL* FFSetLogCallbackFunc)(FFLogCallback);

extern "C" {
FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
FF_EXPORT void FF_CALL SetLogCallback(FFLogCallback callback);
}
