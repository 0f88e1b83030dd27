// The control panel and readout drawn with Dear ImGui down the window's right side: frame
// time and rate, the plug-in's share, its per-stage GPU times as a small bar, then one row per
// control (slider, list or checkbox, named as the plug-in names it, with its default and a
// reset) and a reset of all.
#pragma once

#include <string>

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

// Builds the panel at x .. x + kPanelWidth, full height, up to ImGui::Render; sends control
// changes to `panel`. *retry becomes true when the input's "try again" button is pressed.
void DrawPanel(ControlPanel& panel, const LiveReadout& readout, bool* checker, bool* retry, float x, float height);

}  // namespace qvlive
