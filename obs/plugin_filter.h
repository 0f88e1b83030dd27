// One FFGL plug-in as an OBS video filter: the plug-in loaded once (beside the module), its
// controls, and OBS's callbacks for that kind. Each filter on a source is an instance of the
// plug-in of its own, drawn inside OBS's context on its graphics thread: the source rendered
// into an sRGB texrender, its bytes copied into the plug-in's input, the plug-in called in its
// default state with OBS's state put back after it, its output drawn with OBS's default effect.
// Without OpenGL (Direct3D) or without OpenGL 4.1 the picture passes through, with one log line.
#pragma once

#include <string>
#include <vector>

#include <obs-module.h>

#include "host/plugin_library.h"
#include "obs/filter_controls.h"
#include "obs/filter_kind.h"

namespace qvobs {

struct PluginFilter {
    const FilterKind* kind = nullptr;
    qvhost::PluginLibrary plugin;
    std::vector<FilterControl> controls;
    obs_source_info info{};
};

// Loads the kind's plug-in from `folder` and registers the filter with OBS. False, with a log
// line saying why, when the plug-in is missing or does not load.
bool RegisterPluginFilter(PluginFilter* filter, const FilterKind& kind, const std::string& folder);

}  // namespace qvobs
