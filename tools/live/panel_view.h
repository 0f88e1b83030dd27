// The control panel and readout drawn with Dear ImGui down the window's right side: frame
// time and rate, the plug-in's share, its per-stage GPU times as a small bar, then a header
// per plug-in on the layer, in their order (the keyer above the effect), each with one row per
// control (slider, list or checkbox, named as the plug-in names it, with its default and a
// reset), and a reset of all.
#pragma once

#include <string>
#include <vector>

#include "testhost/pass_times.h"
#include "tools/live/control_panel.h"

namespace qvlive {

using namespace qvhost;
using namespace qvtesthost;

struct LiveReadout {
    std::string source;         // what plays
    int width = 0, height = 0;  // the plug-in's viewport
    long frame = 0;
    bool paused = false;
    double frameMs = 0;         // whole frame, smoothed
    double pluginMs = 0;        // inside the plug-in's calls, its GPU work finished
    double panelMs = 0;         // building this panel (CPU)
    double panelDrawMs = 0;     // handing it to GL (CPU)
    bool haveStages = false;
    PassTimes stages{};         // the plug-in's latest per-stage report
    std::string message;        // e.g. where the last saved frame went
    std::string stopped;        // why the input stopped mid-run (empty while it plays)
    double waitingSeconds = 0;  // how long the input has given no new frame
};

constexpr int kPanelWidth = 330;

// One plug-in's controls under its header.
struct PanelSection {
    std::string title;  // the plug-in's name
    ControlPanel* panel = nullptr;
};

// Builds the panel at x .. x + kPanelWidth, full height, up to ImGui::Render; sends control
// changes to the sections' panels. *retry becomes true when the input's "try again" button is
// pressed. `keyHint`: the keys line names k (the keyer's check view) when there is one.
void DrawPanel(const std::vector<PanelSection>& sections, const LiveReadout& readout, bool* checker, bool* retry,
               bool keyHint, float x, float height);

}  // namespace qvlive
