/*
 * Runs frames through one instance of the effect in a GL context of its own and copies the input
 * to the output when that fails. Control values set by the host are held with a changed mark and
 * reach the effect at the next drawn frame. Update asks time_ whether a frame restarts, continues
 * or repeats: a restart builds a new effect instance, a continuation draws once, and a repeat
 * hands back the stored result or replays the kept frames through a new instance. mutex_
 * serialises control and frame calls, and GL work runs inside a FilterContext::Scope.
 */
#include "frei0r/filter_instance.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frei0r/filter_identity.h"
#include "host/host_clock.h"

namespace qvfrei0r {
namespace {

// The tempo sent with the time, as qv-render sends it by default (the effect ignores it).
constexpr float kBeatsPerMinute = 120.0f;
// Larger frames than this are refused before anything is allocated.
constexpr unsigned kMaxSide = 16384;

// What instances ended without their context current leave behind: never destroyed (that would
// delete GL names in whatever context is current), kept until the process ends.
struct LeftBehind {
    // Instances may end on different threads, so both lists are filled under this lock.
    std::mutex mutex;
    std::vector<std::unique_ptr<qvhost::PluginInstance>> effects;
    std::vector<std::unique_ptr<qvhost::PixelTransfer>> transfers;
};

LeftBehind& Left() {
    static LeftBehind* left = new LeftBehind;  // never destroyed: see above
    return *left;
}

}  // namespace

// The per-control vectors run parallel to plugin_.Controls(), so one index serves them all. A
// slider position and an element index are both stored whatever the control's kind; Send picks the
// one that applies.
FilterInstance::FilterInstance(FilterPlugin& plugin, int width, int height, HostProgram program)
    : plugin_(plugin), width_(width), height_(height), time_(program), replay_(width, height) {
    const std::vector<Control>& controls = plugin_.Controls();
    for (const Control& c : controls) {
        sliders_.push_back(c.Normalised(c.info.defaultValue));
        elements_.push_back(c.ElementOf(c.info.defaultValue));
        names_.push_back(c.IsOption() && !c.info.elementNames.empty() ? c.info.elementNames[elements_.back()] : "");
        // Not marked as changed, because Start sends the defaults along with everything else.
        changed_.push_back(false);
    }
}

std::unique_ptr<FilterInstance> FilterInstance::Create(FilterPlugin& plugin, unsigned width, unsigned height,
                                                       std::string* error) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        *error = "cannot filter frames of " + std::to_string(width) + "x" + std::to_string(height) +
                 " (1 to " + std::to_string(kMaxSide) + " pixels a side)";
        return nullptr;
    }
    std::unique_ptr<FilterContext> context = FilterContext::Create(error);
    if (!context) {
        *error = "no OpenGL 4.1 core context: " + *error;
        return nullptr;
    }
    return CreateIn(std::move(context), plugin, width, height, error);
}

std::unique_ptr<FilterInstance> FilterInstance::CreateIn(std::unique_ptr<FilterContext> context, FilterPlugin& plugin,
                                                         unsigned width, unsigned height, std::string* error) {
    // Checked again because a caller may come here directly with its own context.
    if (!context || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        *error = "cannot filter frames of " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<FilterInstance> self(new FilterInstance(plugin, static_cast<int>(width), static_cast<int>(height), CallingHostProgram()));
    self->context_ = std::move(context);
    // Declared after self, so on an early return this scope ends before self is destroyed and the
    // destructor can open its own Scope without nesting. On success self has already moved into
    // the return value, but the context it owns stays at the same address while the scope leaves
    // it.
    FilterContext::Scope scope(*self->context_, error);
    if (!scope.Current()) {
        *error = "cannot make the OpenGL 4.1 context current: " + *error;
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (self->width_ > maxSize || self->height_ > maxSize) {
        *error = "frames of " + std::to_string(width) + "x" + std::to_string(height) + " exceed the GPU's " +
                 std::to_string(maxSize) + " pixels a side";
        return nullptr;
    }
    self->transfer_ = std::make_unique<qvhost::PixelTransfer>();
    if (!self->transfer_->Create(self->width_, self->height_)) {
        *error = "cannot make the frame's textures and pixel buffers on the GPU";
        return nullptr;
    }
    // Starting here makes creation fail for an effect that cannot run at this size, instead of the
    // first Update.
    if (!self->Start(error)) return nullptr;
    return self;
}

// With context_ left null, Update only copies pixels and the destructor has no GL work; SetControl
// and GetControl behave as usual.
std::unique_ptr<FilterInstance> FilterInstance::PassingThrough(FilterPlugin& plugin, unsigned width, unsigned height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    return std::unique_ptr<FilterInstance>(
        new FilterInstance(plugin, static_cast<int>(width), static_cast<int>(height), CallingHostProgram()));
}

FilterInstance::~FilterInstance() {
    if (!context_) return;
    std::string error;
    FilterContext::Scope scope(*context_, &error);
    if (!scope.Current()) {
        if (!effect_ && !transfer_) return;
        // push_back may run out of memory, and an exception leaving a destructor would end the
        // process.
        try {
            LeftBehind& left = Left();
            std::lock_guard<std::mutex> lock(left.mutex);
            if (effect_) left.effects.push_back(std::move(effect_));
            if (transfer_) left.transfers.push_back(std::move(transfer_));
        } catch (...) {  // no memory to keep them in: dropped without a call
            // release() gives up the pointer without running the destructor, so no GL call is
            // made; on a pointer already moved into the list it does nothing.
            static_cast<void>(effect_.release());
            static_cast<void>(transfer_.release());
        }
        std::fprintf(stderr, "%s (frei0r): cannot make the instance's context current to end it (%s); "
                             "its GPU memory goes with the context\n", ThisFilter().name, error.c_str());
        return;
    }
    effect_.reset();  // de-instantiates with its context current
    transfer_.reset();
}

// Needs the context current. The old instance ends before the new one is made, and sending every
// control clears every changed mark. On failure effect_ stays null, which makes Update try again
// at the next frame.
bool FilterInstance::Start(std::string* error) {
    effect_.reset();
    effect_ = plugin_.Host().Instantiate(width_, height_, error);
    if (!effect_) {
        *error = "the effect cannot start at " + std::to_string(width_) + "x" + std::to_string(height_) + ": " + *error;
        return false;
    }
    effect_->SetHostInfo("frei0r", "1.2");
    effect_->SetSampleRate(48000);
    for (int i = 0; i < static_cast<int>(plugin_.Controls().size()); ++i) Apply(i);
    return true;
}

// Leaves the changed marks alone, so replays can send past values without losing track of what the
// host set. An option sends its element's value, or the index itself when the plug-in lists no
// value for it: element 2 with an empty elementValues sends 2.0.
void FilterInstance::Send(int index, double slider, int element) {
    if (!effect_) return;
    const Control& c = plugin_.Controls()[index];
    if (c.IsOption()) {
        const float value = element < static_cast<int>(c.info.elementValues.size()) ? c.info.elementValues[element]
                                                                                    : static_cast<float>(element);
        effect_->SetParameter(c.info.index, value);
    } else {
        effect_->SetParameter(c.info.index, c.ValueAt(slider));
    }
}

void FilterInstance::Apply(int index) {
    changed_[index] = false;
    Send(index, sliders_[index], elements_[index]);
}

void FilterInstance::ApplyAll(const FrameReplay::Controls& values) {
    for (int i = 0; i < static_cast<int>(values.sliders.size()); ++i) Send(i, values.sliders[i], values.elements[i]);
}

// Update holds mutex_ throughout, so the controls in `now` cannot change between the replayed
// frames and the last one.
bool FilterInstance::Replay(const uint8_t* pixels, double seconds, uint32_t* out, std::string* error) {
    replay_.ReplaceNewestPicture(pixels);
    const FrameReplay::Controls now = CurrentControls();
    bool ok = Start(error);
    // Stops before the newest frame, which is drawn below with the current controls. With 12 kept
    // frames, 0 to 10 are drawn without reading back; writing k + 1 also keeps the unsigned size
    // from wrapping when nothing is kept.
    for (size_t k = 0; ok && k + 1 < replay_.Size(); ++k) {
        ApplyAll(replay_.ReplayControls(k, now));
        ok = Draw(replay_.At(k).picture.data(), replay_.At(k).seconds, nullptr, error);
    }
    if (!ok) return false;
    ApplyAll(now);
    return Draw(pixels, seconds, out, error);
}

void FilterInstance::SetControl(int index, const void* value) {
    const std::vector<Control>& controls = plugin_.Controls();
    if (index < 0 || index >= static_cast<int>(controls.size()) || value == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const Control& c = controls[index];
    if (c.IsOption()) {
        const int e = c.FindElement(*static_cast<const char* const*>(value));
        // An unchanged value leaves no mark, so a host that sets every control every frame does
        // not force a replay on each redraw.
        if (e < 0 || e == elements_[index]) return;
        elements_[index] = e;
        // Stores the plug-in's spelling, which may differ in case from the host's text.
        names_[index] = c.info.elementNames[e];
    } else {
        const double v = *static_cast<const double*>(value);
        // Tested before clamping because comparisons with NaN are false, so it would pass through
        // the clamp. Other values are limited: -0.5 becomes 0 and 1.7 becomes 1.
        if (std::isnan(v)) return;
        const double clamped = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        if (clamped == sliders_[index]) return;
        sliders_[index] = clamped;
    }
    changed_[index] = true;
}

void FilterInstance::GetControl(int index, void* value) const {
    const std::vector<Control>& controls = plugin_.Controls();
    if (index < 0 || index >= static_cast<int>(controls.size()) || value == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // An option's text stays owned by this instance; the pointer handed out holds until that
    // option is next changed or the instance ends.
    if (controls[index].IsOption())
        *static_cast<const char**>(value) = names_[index].c_str();
    else
        *static_cast<double*>(value) = sliders_[index];
}

bool FilterInstance::AnyChanged() const {
    for (const bool c : changed_)
        if (c) return true;
    return false;
}

// The effect must exist and its controls must already be sent. A null `out` skips the read-back,
// but the effect still processes the frame and its histories advance.
bool FilterInstance::Draw(const uint8_t* in, double seconds, uint32_t* out, std::string* error) {
    if (!transfer_->Upload(reinterpret_cast<const uint32_t*>(in))) {
        *error = "cannot upload the frame";
        return false;
    }
    const qvhost::HostClock clock = qvhost::HostClockAtSeconds(seconds, kBeatsPerMinute);
    effect_->SetTime(clock.seconds);
    effect_->SetBeatInfo(kBeatsPerMinute, clock.barPhase);
    const bool drawn = effect_->ProcessFrame(transfer_->Input(), transfer_->Target());
    // Runs after a failed draw too, so the effect's framebuffer does not stay bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!drawn) {
        *error = "the effect failed to draw the frame";
        return false;
    }
    if (out != nullptr && !transfer_->Read(out)) {
        *error = "cannot read the frame back";
        return false;
    }
    return true;
}

void FilterInstance::Update(double hostTime, const uint32_t* in, uint32_t* out) {
    if (in == nullptr || out == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
    if (!context_) {  // passing through (PassingThrough)
        std::memcpy(out, in, bytes);
        return;
    }
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(in);
    const bool mayRedraw = time_.MayRedraw();
    // The order of the tests matters: hosts that cannot redraw skip the full-frame compare, and
    // Newest() is not asked for when nothing is kept.
    const bool sameInput =
        mayRedraw && !replay_.Empty() && std::memcmp(replay_.Newest().picture.data(), pixels, bytes) == 0;
    const HostTime::Reading now = time_.Next(hostTime, sameInput);
    if (now.substituted && !timeReported_) {
        std::fprintf(stderr,
                     "%s (frei0r): the host's time (%g) cannot be a frame's time; counting frames at %g a "
                     "second instead\n",
                     ThisFilter().name, hostTime, time_.FramesPerSecond());
        timeReported_ = true;
    }
    // Without a kept frame there is nothing to replay, so a repeat is then drawn as an ordinary
    // frame.
    const bool redraw = now.redraw && !replay_.Empty();
    // The stored result is reused only if picture and controls are unchanged and the last draw
    // succeeded; after a failure the replay is tried again. No context is made current here.
    if (redraw && sameInput && drawnOk_ && !AnyChanged()) {
        std::memcpy(out, drawn_.data(), bytes);
        return;
    }
    std::string error;
    bool ok = false;
    {
        // The enclosing block ends the scope before the result is handled, so the thread has its
        // own context back by then. If Enter fails, ok stays false and the input is passed
        // through.
        FilterContext::Scope scope(*context_, &error);
        if (scope.Current()) {
            if (redraw) {
                // The histories as they were before this frame, then this frame with its (new)
                // picture and controls.
                ok = Replay(pixels, now.seconds, out, &error);
            } else {
                if (now.restart) replay_.Clear();
                // A missing effect_ means an earlier Start failed. After a successful Start no
                // marks are left, so the loop below sends nothing twice.
                ok = (now.restart || !effect_) ? Start(&error) : true;
                for (int i = 0; ok && i < static_cast<int>(changed_.size()); ++i)
                    if (changed_[i]) Apply(i);
                if (ok) ok = Draw(pixels, now.seconds, out, &error);
                // Kept with the controls it was drawn with, which ReplayControls later compares
                // against. A redraw adds no entry, since its frame is already the newest.
                if (mayRedraw) replay_.Keep(pixels, now.seconds, CurrentControls());
            }
        }
    }
    drawnOk_ = ok;
    if (ok) {
        // Copied only for hosts that may redraw, sparing the others a second frame in memory.
        if (mayRedraw) drawn_.assign(reinterpret_cast<const uint8_t*>(out), reinterpret_cast<const uint8_t*>(out) + bytes);
        return;
    }
    std::memcpy(out, in, bytes);
    // Never cleared, so an instance reports one failure however many frames fail; drawing is still
    // attempted on later frames.
    if (!failureReported_) {
        std::fprintf(stderr, "%s (frei0r): %s; passing frames through\n", ThisFilter().name, error.c_str());
        failureReported_ = true;
    }
}

}  // namespace qvfrei0r
