// One frei0r instance: its own GL 4.1 core context (filter_context.h: current only inside its
// calls, the thread's own context put back before they return), one instance of the effect
// driven as an FFGL host drives it, the frames moved through pixel buffers, the host's time
// in seconds (host_time.h) and the controls as frei0r sets them.
//
// Calls on one instance are serialised (MLT's slices call one instance from several threads
// at once). A redraw (the previous frame's time again) never advances the effect's histories:
// with the same picture and controls it hands back the frame drawn before; with a control or
// the picture changed it starts the effect afresh and plays the frames kept since the last
// restart again (frame_replay.h: the latest 12 at every size up to 1920x1080, each with its
// own control values; up to 99.5 MB per instance) before drawing the frame, so the trails,
// inertia and debris are the ones that frame had, drawn with the new controls.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/plugin_host.h"
#include "frei0r/filter_context.h"
#include "frei0r/filter_plugin.h"
#include "frei0r/frame_replay.h"
#include "frei0r/host_time.h"
#include "host/pixel_transfer.h"

namespace qvfrei0r {

class FilterInstance {
public:
    // Null, with one line in *error saying what is missing, when the size is unusable or no
    // OpenGL 4.1 core context or effect instance can be made.
    static std::unique_ptr<FilterInstance> Create(FilterPlugin& plugin, unsigned width, unsigned height,
                                                  std::string* error);
    // The same in a context made elsewhere (the tests' own, which can refuse to be current).
    static std::unique_ptr<FilterInstance> CreateIn(std::unique_ptr<FilterContext> context, FilterPlugin& plugin,
                                                    unsigned width, unsigned height, std::string* error);
    // An instance that passes frames through unchanged and keeps its controls, for a host that
    // drops the filter, and the filter from a user's project, when it gets no instance (MLT
    // reads the filter's description through one). Null for an unusable size.
    static std::unique_ptr<FilterInstance> PassingThrough(FilterPlugin& plugin, unsigned width, unsigned height);
    // Ends the effect's instance and the frame's GL objects with its own context current.
    // When that context cannot be made current no GL call is made at all (another context may
    // be current on the thread, an editor's, whose objects have the same numbers): the GL
    // objects go with the context, the effect's instance is left behind.
    ~FilterInstance();
    FilterInstance(const FilterInstance&) = delete;
    FilterInstance& operator=(const FilterInstance&) = delete;

    // frei0r's parameter calls: `value` points at a double (sliders) or a char* (options).
    // Bad indices, NaN and unknown names are ignored, numbers clamped to [0, 1]. A change
    // reaches the effect at the next frame (hosts such as MLT set every control every frame).
    void SetControl(int index, const void* value);
    void GetControl(int index, void* value) const;

    // One frame of width x height pixels. When the effect fails the input is passed through
    // and one line says why (once).
    void Update(double hostTime, const uint32_t* in, uint32_t* out);

private:
    FilterInstance(FilterPlugin& plugin, int width, int height, HostProgram program);
    bool Start(std::string* error);  // the effect's instance, with the current controls
    void Send(int index, double slider, int element);    // one control's value into the effect's instance
    void Apply(int index);                               // control `index` as held, into the effect's instance
    void ApplyAll(const FrameReplay::Controls& values);  // every control as `values` holds it (replays)
    FrameReplay::Controls CurrentControls() const { return {sliders_, elements_}; }
    // With the context current: the effect started afresh, the kept frames before the newest
    // played again, then the newest with `pixels` and the current controls into `out`.
    bool Replay(const uint8_t* pixels, double seconds, uint32_t* out, std::string* error);
    bool AnyChanged() const;
    // With the context current: uploads `in`, draws it at `seconds`, reads into `out` (may be
    // null: drawn only for the histories).
    bool Draw(const uint8_t* in, double seconds, uint32_t* out, std::string* error);

    FilterPlugin& plugin_;
    int width_, height_;
    std::unique_ptr<FilterContext> context_;  // declared before what is made in it, so destroyed after
    std::unique_ptr<qvhost::PixelTransfer> transfer_;  // made and destroyed with the context current
    std::unique_ptr<qvhost::PluginInstance> effect_;
    HostTime time_;
    mutable std::mutex mutex_;  // one call at a time
    FrameReplay replay_;           // the frames since the last restart
    std::vector<uint8_t> drawn_;   // the newest frame as handed out
    bool drawnOk_ = false;
    std::vector<double> sliders_;     // per control: the normalised value (sliders)
    std::vector<int> elements_;       // per control: the element index (options)
    std::vector<std::string> names_;  // per control: the element's name, for GetControl
    std::vector<bool> changed_;       // per control: set since the effect last got it
    bool failureReported_ = false;
    bool timeReported_ = false;
};

}  // namespace qvfrei0r
