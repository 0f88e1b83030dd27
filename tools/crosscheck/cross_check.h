// The run that the Windows build (under Wine) and the Linux build of the plug-in both make,
// so that their answers and frames can be compared: the same identity and parameter
// queries, and for a few control settings the same instance life (instantiate, frames of
// the built-in sample picture into a host framebuffer, a parameter change, de-instantiate)
// on the demo clock, so both builds see the same times.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/image.h"
#include "host/plugin_host.h"

namespace qvcrosscheck {

using namespace qvhost;

// One control setting: parameters given by name, applied after the first frame.
struct CrossCheckCase {
    std::string name;  // also the file name of its frame: <name>.pam
    std::vector<std::pair<std::string, std::string>> params;
};

// default, Palette=Thermal, Studio_3D=1, Render_Scale=50%.
const std::vector<CrossCheckCase>& CrossCheckCases();

constexpr int kCrossCheckWidth = 192;
constexpr int kCrossCheckHeight = 108;
constexpr int kCrossCheckFrames = 4;

// Makes the plug-in's frame clock follow the host time (FX_DEMO_CLOCK); call before the
// first frame of the process.
void UseDemoClock();

// Identity and parameter answers, one line each, as text that is equal for equal answers:
// info record, extended info, capabilities, input status, and per parameter its name, type,
// default, range, options, display name and the display text of its default value.
// Needs a current GL context (it makes one instance for the instance-only answers).
bool IdentityReport(PluginHost& host, std::string* report, std::string* error);

struct CaseResult {
    Image frame;           // the host framebuffer after the last frame, premultiplied, bottom row first
    int objectsLeft = 0;   // GL objects alive after de-instantiate that were not there before
};

// Runs one case in the current context; false on any failed call (reason in *error).
// Contract violations are collected by `host` as usual.
bool RunCrossCheckCase(PluginHost& host, const CrossCheckCase& c, CaseResult* result, std::string* error);

// Largest difference of any channel of any pixel; -1 when the sizes differ. `over` counts
// the channel values that differ by more than `tolerance`.
int CompareFrames(const Image& a, const Image& b, int tolerance, size_t* over);

}  // namespace qvcrosscheck
