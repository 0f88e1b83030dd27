// One frei0r instance: its own GL 4.1 core context (filter_context.h: current only inside its
// calls, the thread's own context put back before they return), one instance of the effect
// driven as an FFGL host drives it, the frames moved through pixel buffers, the host's time
// in seconds (host_time.h) and the controls as frei0r sets them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_host.h"
#include "tools/frei0r/filter_context.h"
#include "tools/frei0r/filter_plugin.h"
#include "tools/frei0r/host_time.h"
#include "tools/frei0r/pixel_transfer.h"

namespace qvfrei0r {

class FilterInstance {
public:
    // Null, with one line in *error saying what is missing, when the size is unusable or no
    // OpenGL 4.1 core context or effect instance can be made.
    static std::unique_ptr<FilterInstance> Create(FilterPlugin& plugin, unsigned width, unsigned height,
                                                  std::string* error);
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
    FilterInstance(FilterPlugin& plugin, int width, int height);
    bool Start(std::string* error);  // the effect's instance, with the current controls
    void Apply(int index);           // control `index` into the effect's instance

    FilterPlugin& plugin_;
    int width_, height_;
    std::unique_ptr<FilterContext> context_;  // declared before what is made in it, so destroyed after
    std::unique_ptr<PixelTransfer> transfer_;  // made and destroyed with the context current
    std::unique_ptr<qvhost::PluginInstance> effect_;
    HostTime time_;
    std::vector<double> sliders_;     // per control: the normalised value (sliders)
    std::vector<int> elements_;       // per control: the element index (options)
    std::vector<std::string> names_;  // per control: the element's name, for GetControl
    std::vector<bool> changed_;       // per control: set since the effect last got it
    bool failureReported_ = false;
};

}  // namespace qvfrei0r
