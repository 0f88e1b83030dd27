/*
 * Replays fuzz input as FFGL host calls on a loaded plug-in and returns the first broken rule as
 * text. Setup must succeed first: it makes the GL context, loads the plug-in and builds the
 * textures and framebuffers that the inputs choose from. Run cuts the bytes into ten-byte records,
 * and RunCall decodes each into a function code, an instance handle and a parameter record. During
 * a run each call goes through CallPlugin, which turns the host's recorded violations into
 * `finding`. The slots remember handles, live and stale, so that later records can use them again.
 */
#include "tests/fuzz/fuzz_driver.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/egl_context.h"
#include "testhost/format_texture.h"
#include "testhost/gl_census.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "platform/ffgl.h"

namespace qvfuzz {
namespace {

// One record is a code byte, a handle byte, a flags byte and seven argument bytes. Encode writes
// the same layout, so the two must change together.
constexpr size_t kCallSize = 10;
constexpr int kSlots = 4;

// The codes a host sends most, so that random bytes reach frames and parameter changes often.
constexpr FFUInt32 kBusyCodes[] = {FF_PROCESS_OPENGL, FF_PROCESS_OPENGL, FF_PROCESS_OPENGL, FF_SET_PARAMETER,
                                   FF_SET_PARAMETER,  FF_INSTANTIATE_GL, FF_DEINSTANTIATE_GL, FF_RESIZE,
                                   FF_SET_TIME,       FF_SET_BEAT_INFO,  FF_SET_PARAMETER_ELEMENT_VALUE,
                                   FF_GET_PARAMETER_DISPLAY, FF_GET_PARAMETER, FF_CONNECT};
constexpr FFUInt32 kInventedCodes[] = {256, 1000, 0x80000000u, 0xFFFFFFFFu};

// Bytes below 64 are the function code itself, which the seeds rely on. Bytes 64 to 239 cycle
// through the 14 busy codes, where FF_PROCESS_OPENGL fills three places: 64, 65, 66, then 78 and
// so on. The top sixteen bytes give codes from the invented table.
FFUInt32 Code(uint8_t b) {
    if (b < 64)
        return b;
    if (b < 240)
        return kBusyCodes[(b - 64) % (sizeof kBusyCodes / sizeof kBusyCodes[0])];
    return kInventedCodes[b % 4];
}

// Parameter, element and capability indices: 0..23 as given (22 parameters, and just past
// them), then values far out of range.
FFUInt32 Index(uint8_t b) {
    static constexpr FFUInt32 big[] = {255, 256, 1000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    // Byte 24 gives 255, byte 30 gives 0xFFFFFFFF, and byte 31 starts the seven large values
    // again.
    return b < 24 ? b : big[(b - 24) % 7];
}

float FloatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Specials first (non-finite, signed zero, denormals, thresholds the code compares against,
// huge and negative values), then 0..13.5 in sixteenths (option indices and ordinary values).
float Float(uint8_t b) {
    static const float specials[] = {
        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
        FloatFromBits(0x7F800001u),  // signalling NaN
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -0.0f, 0.0f,
        FloatFromBits(1u),  // smallest denormal
        FLT_MIN, 1e-7f, 0.001f, 0.0011f, 0.25f, 0.4999999f, 0.5f, 0.92f, 0.999f, 0.9990001f, 1.0f, 1.0000001f,
        1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 5.0f, 12.0f, 96.0f, 100.0f, 480.0f, 1e6f, 1e12f, 1e20f, FLT_MAX, -1.0f,
        -0.5f, -1e6f, -FLT_MAX, 16384.0f};
    // There are 40 specials, and seeds depend on that number: byte 40 gives 0, byte 50 gives 10 /
    // 16 = 0.625 and byte 88 gives 3.0. Adding a special shifts the whole ordinary range.
    constexpr size_t n = sizeof specials / sizeof specials[0];
    return b < n ? specials[b] : static_cast<float>(b - n) / 16.0f;
}

// Viewport and texture sizes: tiny, the 16 minimum and its neighbours, the field width,
// ordinary video sizes, the GL limit and beyond, and 32-bit extremes.
FFUInt32 Size(uint8_t b) {
    static constexpr FFUInt32 sizes[] = {0,    1,    2,    3,     7,     15,    16,          17,          20,
                                         31,   33,   64,   100,   479,   480,   481,         1080,        1920,
                                         2560, 4096, 7680, 16383, 16384, 16385, 65535,       0x7FFFFFFFu, 0x80000000u,
                                         0xFFFFFFFFu};
    // The table has 28 entries, so byte 28 wraps round to 0. Seeds name sizes by position, for
    // example 11 for 64 and 22 for 16384, and a new entry belongs at the end to keep those.
    return sizes[b % (sizeof sizes / sizeof sizes[0])];
}

double TimeExtreme(uint8_t b) {
    static const double times[] = {1e300, -1e300, DBL_MAX, -DBL_MAX, 4096.0, 4095.999, -0.0, 5e-324,
                                   3.15e7, -1.0, 1e15, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                   0.5, 1e-9};
    // The mask-like modulus needs exactly sixteen entries. Position 11 is NaN and position 12 is
    // infinity.
    return times[b % 16];
}

const char* HostText(uint8_t b) {
    // Static, so the pointer handed to the plug-in stays valid after the call. The other texts are
    // literals and last as long.
    static const std::string longText(300, 'a');
    switch (b % 4) {
    case 0: return nullptr;
    case 1: return "";
    case 2: return "Arena";
    default: return longText.c_str();
    }
}

// Never destroyed: the plug-in stays mapped until exit, so a leak report at exit can name
// its frames.
qvhost::PluginHost& KeptHost() {
    static qvhost::PluginHost* host = new qvhost::PluginHost;
    return *host;
}

}  // namespace

// Holds what Setup builds once and Run reuses, followed by the fields that Run resets for each
// input. `anchor` is the driver's own instance, which Handle never gives out, so no input can name
// it through a slot.
struct Driver::State {
    DriverOptions options;
    qvhost::HeadlessGL gl;
    qvhost::PluginHost& host = KeptHost();
    std::unique_ptr<qvhost::PluginInstance> anchor;
    std::vector<qvtesthost::FormatTexture> textures;  // the input choices that are real textures
    std::vector<qvhost::HostFramebuffer> targets;
    int baselineObjects = 0;
    uint64_t calls = 0;
    // Only its address matters: Handle offers it as an instance ID that points to real memory but
    // belongs to no instance.
    int inventedVariable = 0;

    // Per input.
    FFInstanceID slots[kSlots] = {};
    // A slot whose flag is false may still hold a released handle, so test `live` and not the
    // pointer to learn whether an instance exists.
    bool live[kSlots] = {};
    int newest = -1;
    std::string finding;

    FFMixed CallPlugin(FFUInt32 code, FFMixed input, FFInstanceID id, size_t callIndex);
    FFInstanceID Handle(uint8_t b);
    void RunCall(const uint8_t* c, size_t callIndex);
    void RunFrame(const uint8_t* c, FFInstanceID id, size_t callIndex);
    void Instantiate(const uint8_t* c, size_t callIndex);
    void Forget(FFInstanceID id);
};

// The one way into the plug-in during a run. It counts the call and checks for violations straight
// afterwards, so the finding names the call that caused them. Only the first is kept. Index 0
// stands for the initialise call and the number after the last record for the final clean-up.
FFMixed Driver::State::CallPlugin(FFUInt32 code, FFMixed input, FFInstanceID id, size_t callIndex) {
    ++calls;
    const FFMixed result = host.Call(code, input, id);
    if (!host.Violations().empty() && finding.empty()) {
        finding = "call " + std::to_string(callIndex) + ", " + qvhost::FunctionCodeName(code) + ":\n" +
                  host.ViolationReport();
        host.ClearViolations();
    }
    return result;
}

// Values 1 to 4 name a slot whether or not it is live, which is how stale handles get sent. A slot
// not yet used gives null. Value 7 follows the newest live instance and is null when there is
// none.
FFInstanceID Driver::State::Handle(uint8_t b) {
    switch (b % 8) {
    case 0: return nullptr;
    case 5: return &inventedVariable;
    case 6: return reinterpret_cast<FFInstanceID>(static_cast<uintptr_t>(0x5A5A5A5Bu));
    case 7: return newest >= 0 ? slots[newest] : nullptr;
    default: return slots[(b % 8) - 1];
    }
}

// Called once the plug-in has accepted a de-instantiation. An ID that matches no live slot changes
// no flag.
void Driver::State::Forget(FFInstanceID id) {
    for (int s = 0; s < kSlots; ++s) {
        if (live[s] && slots[s] == id)
            live[s] = false;  // the handle stays in the slot: it is stale from now on
    }
    // Picks the live slot with the highest number, not the one filled last. With slots 0 and 1
    // live, forgetting slot 1 makes 0 the newest.
    newest = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (live[s])
            newest = s;
    }
}

// Takes the lowest slot that is not live and overwrites any stale handle in it. The handle byte of
// the record is ignored, since instantiation has no instance to address.
void Driver::State::Instantiate(const uint8_t* c, size_t callIndex) {
    int slot = -1;
    for (int s = 0; s < kSlots && slot < 0; ++s) {
        if (!live[s])
            slot = s;
    }
    if (slot < 0)
        return;  // four live instances are plenty; more would only slow the run down
    FFGLViewportStruct viewport{0, 0, Size(c[3]), Size(c[4])};
    const bool nullRecord = c[2] & 1;
    const FFMixed r = CallPlugin(FF_INSTANTIATE_GL, FFMixedFromPointer(nullRecord ? nullptr : &viewport), nullptr,
                                 callIndex);
    // A refused instantiation is not a finding; the slot stays as it was and can be used by a
    // later record.
    if (r.UIntValue != FF_FAIL && r.PointerValue != nullptr) {
        slots[slot] = r.PointerValue;
        live[slot] = true;
        newest = slot;
    }
}

// Code 17. flags bits 1-2: host framebuffer (16x16, 1x1, 64x36 RGBA8, 16x16 RGBA16F);
// bit 3: viewport origin (5, 3) instead of (0, 0); bit 4: record sizes Size(a3..a6) instead
// of the texture's own; bits 5-6: list shape (one input, count 0, count 1 with a null list,
// count 1 with a null entry); bit 7: two inputs. a0, a1: viewport size; a2 % 10: input
// (RGBA8 16x16, RGBA8 1x1, RGBA8 13x9 in 16x16, SRGB8 16x16, RGBA16F with NaN/inf texels,
// RGBA32F with NaN/inf texels, RGB8 5x3, name 0, a name that is no texture, the colour
// texture of the bound framebuffer itself).
void Driver::State::RunFrame(const uint8_t* c, FFInstanceID id, size_t callIndex) {
    const uint8_t flags = c[2];
    const qvhost::HostFramebuffer& target = targets[(flags >> 1) & 3];
    // Large viewports are capped at 16384, which also keeps 32-bit extremes from turning negative
    // as GLsizei. Otherwise sizes fold into 0 to 256: 1920 becomes 121 and 16384 becomes 193,
    // while 16 stays 16.
    auto side = [&](uint8_t b) {
        const FFUInt32 s = Size(b);
        return static_cast<GLsizei>(options.bigViewports ? std::min<FFUInt32>(s, 16384) : s % 257);
    };
    // The framebuffer and viewport are GL state that the plug-in finds in place when it is called,
    // so both are set before the record is sent.
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    const GLint origin[2] = {(flags & 8) ? 5 : 0, (flags & 8) ? 3 : 0};
    glViewport(origin[0], origin[1], side(c[3]), side(c[4]));

    FFGLTextureStruct texture{};
    const int choice = c[5] % 10;
    // Choices below the number of stored textures use a real one with its true sizes. With seven
    // stored, 7 to 9 fall to the other branch, and 7 keeps the name 0. An eighth texture would
    // silently take over choice 7.
    if (choice < static_cast<int>(textures.size())) {
        texture = textures[choice].Record();
    } else {
        texture = FFGLTextureStruct{16, 16, 16, 16, 0};
        if (choice == 8)
            texture.Handle = 60000;  // never generated
        else if (choice == 9)
            texture.Handle = target.ColorTexture();
    }
    if (flags & 16)
        texture = FFGLTextureStruct{Size(c[6]), Size(c[7]), Size(c[8]), Size(c[9]), texture.Handle};

    // Both entries point at the same record, so a count of two presents the same texture twice.
    // The shape bits are applied after the count, and the null-list shape therefore keeps a count
    // of one or two.
    FFGLTextureStruct* list[2] = {&texture, &texture};
    ProcessOpenGLStruct record{(flags & 128) ? 2u : 1u, list, target.Framebuffer()};
    switch ((flags >> 5) & 3) {
    case 1: record.numInputTextures = 0; break;
    case 2: record.inputTextures = nullptr; break;
    case 3: list[0] = nullptr; break;
    default: break;
    }
    CallPlugin(FF_PROCESS_OPENGL, FFMixedFromPointer((flags & 1) ? nullptr : &record), id, callIndex);
    // The host's own business between frames; not part of what the plug-in answers for.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Leaves framebuffer 0 and an empty viewport for whatever call comes next. RunFrame sets its
    // own target again, so nothing carries over from one frame to another.
    glViewport(0, 0, 0, 0);
}

void Driver::State::RunCall(const uint8_t* c, size_t callIndex) {
    const FFUInt32 code = Code(c[0]);
    const uint8_t flags = c[2];
    const bool nullRecord = flags & 1;
    const uint8_t* a = c + 3;
    // Handled before a handle is looked up, because this call is sent with a null instance and its
    // result has to be stored in a slot.
    if (code == FF_INSTANTIATE_GL) {
        Instantiate(c, callIndex);
        return;
    }
    const FFInstanceID id = Handle(c[1]);
    // Bit 0 of the flags replaces the record with null for the codes that use this helper. The
    // records are locals of their case, so the plug-in may read them only during the call.
    auto pass = [&](const void* record) {
        return CallPlugin(code, FFMixedFromPointer(nullRecord ? nullptr : record), id, callIndex);
    };
    switch (code) {
    case FF_PROCESS_OPENGL:
        RunFrame(c, id, callIndex);
        break;
    case FF_DEINSTANTIATE_GL:
        // The slot is forgotten only on success. If the plug-in refuses, the instance stays live
        // and Run tries again at the end.
        if (CallPlugin(code, FFMixedFromUInt(0), id, callIndex).UIntValue == FF_SUCCESS)
            Forget(id);
        break;
    case FF_SET_PARAMETER: {
        // The float travels as its bit pattern in the integer member, so NaN payloads and signed
        // zeros arrive unchanged.
        SetParameterStruct set{Index(a[0]), FFMixedFromUInt(FFFloatBits(Float(a[1])))};
        pass(&set);
        break;
    }
    case FF_SET_TIME: {
        double time = (flags & 2) ? TimeExtreme(a[1]) : static_cast<double>(Float(a[0]));
        pass(&time);
        break;
    }
    case FF_RESIZE: {
        // The position comes from the third and fourth arguments and the size from the first two,
        // so a short seed such as {0, 0} gives an empty size at the origin.
        FFGLViewportStruct viewport{Size(a[2]), Size(a[3]), Size(a[0]), Size(a[1])};
        pass(&viewport);
        break;
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        GetParameterElementNameStruct query{Index(a[0]), Index(a[1])};
        const FFMixed r = pass(&query);
        if (code == FF_GET_PARAMETER_ELEMENT_NAME && r.PointerValue != nullptr && r.UIntValue != FF_FAIL)
            (void)std::strlen(static_cast<const char*>(r.PointerValue));  // a host reads it at once
        break;
    }
    case FF_GET_SEPARATOR_ELEMENT_INDEX: {
        GetParameterElementSeparatorStruct query{Index(a[0]), Index(a[1])};
        pass(&query);
        break;
    }
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
        SetParameterElementValueStruct set{Index(a[0]), Index(a[1]), FFMixedFromUInt(FFFloatBits(Float(a[2])))};
        pass(&set);
        break;
    }
    case FF_SET_BEAT_INFO: {
        SetBeatinfoStruct beat{Float(a[0]), Float(a[1])};
        pass(&beat);
        break;
    }
    case FF_SET_HOST_INFO: {
        SetHostinfoStruct info{HostText(a[0]), HostText(a[1])};
        pass(&info);
        break;
    }
    case FF_GET_RANGE: {
        GetRangeStruct range{Index(a[0]), {0.0f, 0.0f}};
        pass(&range);
        break;
    }
    case FF_GET_THUMBNAIL: {
        // No pixel buffer is offered, so the plug-in has nowhere to write an image and only the
        // sizes vary.
        GetThumbnailStruct thumbnail{Size(a[0]), Size(a[1]), nullptr};
        pass(&thumbnail);
        break;
    }
    case FF_GET_PARAMETER_EVENTS: {
        // The host's capacity is exactly the slots it hands over.
        const FFUInt32 capacity = a[0] % 17;
        // Between 0 and 16 events are allocated, exactly as many as the record claims, so a write
        // past the capacity leaves the heap block where the address sanitizer can see it. Flag bit
        // 1 claims a capacity but hands over no buffer.
        std::vector<ParamEventStruct> events(capacity);
        GetParamEventsStruct query{capacity, (flags & 2) || capacity == 0 ? nullptr : events.data()};
        pass(&query);
        break;
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: {
        const FFUInt32 size = a[1] % 40;
        // The buffer has exactly the stated size, 0 to 39 bytes, so an overrun by one byte is
        // caught. For size 0 one byte is allocated, and the pointer is valid while the plug-in is
        // told there is no room.
        std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
        GetStringStruct query{Index(a[0]), {(flags & 2) ? nullptr : buffer.get(), size}};
        pass(&query);
        break;
    }
    case FF_GET_PARAMETER_DISPLAY: {
        const FFMixed r = CallPlugin(code, FFMixedFromUInt(Index(a[0])), id, callIndex);
        if (r.UIntValue != FF_FAIL && r.PointerValue != nullptr)
            (void)strnlen(static_cast<const char*>(r.PointerValue), 16);  // 16 characters at most
        break;
    }
    case FF_GET_PARAMETER_NAME: {
        const FFMixed r = CallPlugin(code, FFMixedFromUInt(Index(a[0])), id, callIndex);
        if (r.UIntValue != FF_FAIL && r.PointerValue != nullptr)
            (void)std::strlen(static_cast<const char*>(r.PointerValue));
        break;
    }
    default:
        // Codes without a case of their own, invented ones included, get a plain number and not a
        // pointer. Flag bit 0 has no effect on them.
        CallPlugin(code, FFMixedFromUInt(Index(a[0])), id, callIndex);
        break;
    }
}

Driver::Driver() : state_(new State) {}
// Releases the plug-in's instance first and then the host's textures and framebuffers, all while
// the context in `gl` still exists. Each step also works after a Setup that stopped halfway.
Driver::~Driver() {
    if (!state_)
        return;
    state_->anchor.reset();
    state_->textures.clear();
    state_->targets.clear();
}

uint64_t Driver::Calls() const { return state_->calls; }

// The order matters: textures, framebuffers and instances need a current context, and the object
// count has to come last. On failure it returns false with *error set by the step that failed, and
// Run must not be used.
bool Driver::Setup(const DriverOptions& options, std::string* error) {
    State& s = *state_;
    s.options = options;
    if (s.gl.CreateAndMakeCurrent(error) < 0)
        return false;
    if (!s.host.Load(options.pluginPath, error))
        return false;
    s.host.SetLogCallback(nullptr);  // compile logs of refused sizes are not findings

    const auto& formats = qvtesthost::InputFormats();
    auto format = [&](const char* name) -> const qvtesthost::InputFormat& {
        for (const auto& f : formats) {
            if (std::strcmp(f.name, name) == 0)
                return f;
        }
        // An unknown name falls back to the first format, so a misspelt one does not fail here but
        // quietly tests another format.
        return formats.front();
    };
    using qvtesthost::TexelPattern;
    // The order of these seven is the input choice in RunFrame, and the order of the four targets
    // below is flag bits 1 and 2. Changing either gives existing inputs a different meaning.
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_RGBA8"), 16, 16));
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_RGBA8"), 1, 1));
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_RGBA8"), 13, 9, 16, 16));
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_SRGB8_ALPHA8"), 16, 16));
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_RGBA16F"), 16, 16, 0, 0, TexelPattern::NonFinite));
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_RGBA32F"), 8, 8, 0, 0, TexelPattern::NonFinite));
    s.textures.push_back(qvtesthost::FormatTexture::Create(format("GL_RGB8"), 5, 3));
    s.targets.push_back(qvhost::HostFramebuffer::Create(16, 16));
    s.targets.push_back(qvhost::HostFramebuffer::Create(1, 1));
    s.targets.push_back(qvhost::HostFramebuffer::Create(64, 36));
    s.targets.push_back(qvhost::HostFramebuffer::Create(16, 16, GL_RGBA16F));
    for (const auto& t : s.textures) {
        if (!t.Valid()) {
            *error = "could not make the host's input textures";
            return false;
        }
    }
    for (const auto& t : s.targets) {
        if (!t.Valid()) {
            *error = "could not make the host framebuffers";
            return false;
        }
    }
    // Created before the objects are counted, so whatever it allocates belongs to the baseline and
    // is not taken for a leak.
    s.anchor = s.host.Instantiate(64, 36, error);
    if (!s.anchor)
        return false;
    if (!s.host.Violations().empty()) {
        *error = "set-up broke the host contract:\n" + s.host.ViolationReport();
        return false;
    }
    // Counting is optional, and Run makes its matching count only under the same option.
    s.baselineObjects = options.checkObjects ? qvtesthost::CountLiveGLObjects() : 0;
    return true;
}

// Slots and finding are cleared, but the host, the anchor and the GL objects are shared between
// inputs. An input must therefore end with its own instances gone.
std::string Driver::Run(const uint8_t* data, size_t size) {
    State& s = *state_;
    s.finding.clear();
    std::fill(std::begin(s.slots), std::end(s.slots), nullptr);
    std::fill(std::begin(s.live), std::end(s.live), false);
    s.newest = -1;

    // Sent for each input because an earlier one may have sent FF_DEINITIALISE, as the
    // two-instances seed does.
    s.CallPlugin(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr, 0);
    // An incomplete record at the end is dropped: 25 bytes make two calls and the last five are
    // ignored.
    const size_t count = size / kCallSize;
    for (size_t i = 0; i < count && s.finding.empty(); ++i)
        s.RunCall(data + i * kCallSize, i + 1);
    for (int slot = 0; slot < kSlots; ++slot) {
        // The call stands before the test of `finding`, so live instances are released even after
        // an earlier failure. Only the message is held back then.
        if (s.live[slot] &&
            s.CallPlugin(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0), s.slots[slot], count + 1).UIntValue != FF_SUCCESS &&
            s.finding.empty())
            s.finding = "de-instantiating a live instance at the end failed";
        s.live[slot] = false;
    }
    if (s.finding.empty() && s.options.checkObjects) {
        const int objects = qvtesthost::CountLiveGLObjects();
        // Any difference counts, fewer objects as well as more: a missing one means that something
        // belonging to the anchor or the host was deleted.
        if (objects != s.baselineObjects)
            s.finding = "GL objects alive after every instance of the input is gone: " + std::to_string(objects) +
                        " (before: " + std::to_string(s.baselineObjects) + ")";
    }
    return s.finding;
}

std::vector<uint8_t> Encode(const std::vector<Call>& calls) {
    std::vector<uint8_t> bytes;
    for (const Call& c : calls) {
        bytes.push_back(c.code);
        bytes.push_back(c.handle);
        bytes.push_back(c.flags);
        bytes.insert(bytes.end(), c.a, c.a + 7);
    }
    return bytes;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> SeedInputs() {
    // Size() indices used below: 11 = 64, 12 = 100, 6 = 16, 1 = 1, 0 = 0, 22 = 16384.
    const Call instantiate64x36{FF_INSTANTIATE_GL, 0, 0, {11, 11}};
    // Handle 7 sends it to the newest instance, or to null when none is live. The arguments give a
    // 16 by 16 viewport and input choice 0.
    const Call frame{FF_PROCESS_OPENGL, 7, 0, {6, 6, 0}};
    const Call teardown{FF_DEINSTANTIATE_GL, 7, 0, {}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.emplace_back("lifecycle", Encode({instantiate64x36, frame, frame, teardown}));
    seeds.emplace_back("queries", Encode({{4}, {5, 0, 0, {3}}, {6, 0, 0, {1}}, {15, 0, 0, {22}}, {31, 0, 0, {0}},
                                          {35, 0, 0, {0, 2}}, {36, 0, 0, {19, 1}}, {41, 0, 0, {21}},
                                          {45, 0, 0, {30}}, {50, 0, 0, {2, 8}}, {10, 0, 0, {16}}, {2}, {4}}));
    std::vector<Call> params{instantiate64x36};
    // Runs to 22, one past the last of the 22 parameters, and draws after each change. The value
    // byte skips the specials: parameter 0 gets 0.0, parameter 4 gets 36 / 16 = 2.25 and parameter
    // 22 gets 12.375.
    for (uint8_t p = 0; p < 23; ++p) {
        params.push_back({FF_SET_PARAMETER, 7, 0, {p, static_cast<uint8_t>(40 + p * 9)}});
        params.push_back(frame);
    }
    params.push_back(teardown);
    seeds.emplace_back("every-parameter", Encode(params));
    // The bytes select NaN for parameter 2, infinity for an element value and for the time, and
    // -infinity with NaN for the beat. The frame comes last so that it draws with all of them set.
    seeds.emplace_back("non-finite", Encode({instantiate64x36, {FF_SET_PARAMETER, 7, 0, {2, 0}},
                                             {FF_SET_PARAMETER_ELEMENT_VALUE, 7, 0, {0, 1, 3}},
                                             {FF_SET_TIME, 7, 2, {0, 12}}, {FF_SET_BEAT_INFO, 7, 0, {4, 0}}, frame,
                                             teardown}));
    // The last frame sets flag bit 4, so the record claims 1920 by 1080 in a 3 by 2 texture while
    // the real one is 16 by 16.
    seeds.emplace_back("odd-sizes", Encode({{FF_INSTANTIATE_GL, 0, 0, {1, 22}}, {FF_PROCESS_OPENGL, 7, 2, {22, 1, 1}},
                                            {FF_RESIZE, 7, 0, {0, 0}}, {FF_PROCESS_OPENGL, 7, 0, {0, 0, 2}},
                                            {FF_RESIZE, 7, 0, {27, 25, 27, 27}},
                                            {FF_PROCESS_OPENGL, 7, 16, {6, 6, 0, 17, 16, 3, 2}}, teardown}));
    // The five frames set one flag each: null record, count 0, null list, null entry, two inputs.
    seeds.emplace_back("bad-records", Encode({instantiate64x36, {FF_PROCESS_OPENGL, 7, 1, {6, 6}},
                                              {FF_PROCESS_OPENGL, 7, 32, {6, 6}}, {FF_PROCESS_OPENGL, 7, 64, {6, 6}},
                                              {FF_PROCESS_OPENGL, 7, 96, {6, 6}}, {FF_PROCESS_OPENGL, 7, 128, {6, 6}},
                                              {FF_SET_PARAMETER, 7, 1}, {FF_RESIZE, 7, 1}, {FF_SET_HOST_INFO, 7, 0, {0, 3}},
                                              {FF_GET_PARAMETER_EVENTS, 7, 0, {4}}, {51, 7, 0, {21, 4}}, teardown}));
    // After the first de-instantiation no slot is live, so the shared frame goes to null while
    // handle 1 still sends the released pointer.
    seeds.emplace_back("stale-handles", Encode({instantiate64x36, {FF_DEINSTANTIATE_GL, 1}, frame,
                                                {FF_PROCESS_OPENGL, 1, 0, {6, 6}}, {FF_SET_PARAMETER, 1, 0, {1, 50}},
                                                {FF_DEINSTANTIATE_GL, 1}, {FF_PROCESS_OPENGL, 5, 0, {6, 6}},
                                                {FF_DEINSTANTIATE_GL, 6}, {9, 0, 0, {0}}}));
    // Goes through input choices 1 to 9. Flags 6 selects the RGBA16F framebuffer for the two
    // textures with non-finite texels.
    seeds.emplace_back("formats", Encode({instantiate64x36, {FF_PROCESS_OPENGL, 7, 0, {6, 6, 1}},
                                          {FF_PROCESS_OPENGL, 7, 0, {6, 6, 2}}, {FF_PROCESS_OPENGL, 7, 0, {6, 6, 3}},
                                          {FF_PROCESS_OPENGL, 7, 6, {6, 6, 4}}, {FF_PROCESS_OPENGL, 7, 6, {6, 6, 5}},
                                          {FF_PROCESS_OPENGL, 7, 0, {6, 6, 6}}, {FF_PROCESS_OPENGL, 7, 0, {6, 6, 7}},
                                          {FF_PROCESS_OPENGL, 7, 0, {6, 6, 8}}, {FF_PROCESS_OPENGL, 7, 0, {6, 6, 9}},
                                          teardown}));
    // Two instances, render scales and a prototype reset between frames.
    seeds.emplace_back("two-instances", Encode({instantiate64x36, {FF_INSTANTIATE_GL, 0, 0, {17, 16}},
                                                {FF_SET_PARAMETER, 1, 0, {21, 40 + 48}}, {FF_PROCESS_OPENGL, 1, 4, {17, 16, 0}},
                                                {FF_SET_PARAMETER, 2, 0, {21, 40 + 32}}, {FF_PROCESS_OPENGL, 2, 4, {22, 22, 0}},
                                                {FF_DEINITIALISE, 0}, {FF_PROCESS_OPENGL, 1, 0, {6, 6, 0}},
                                                {FF_DEINSTANTIATE_GL, 1}, {FF_PROCESS_OPENGL, 2, 0, {6, 6, 0}}}));
    return seeds;
}

}  // namespace qvfuzz
