// Opt-in performance log: with FX_PERF set or a marker file perf_on in one of the user's QuorFX
// folders, every instance appends one line of frame rate, GPU and CPU time per frame to
// perf.log in that folder every 5 seconds. The switch is looked at again every 3 seconds.
#pragma once

#include <string>
#include <vector>

#include "platform/gl.h"

// What one effect instance keeps for the log.
struct PerfSampler {
    static constexpr int kSlots = 4;  // frames whose GPU timestamps can be in flight

    bool active = false;
    bool queriesMade = false;
    GLuint queries[2 * kSlots] = {};  // per slot: start, end timestamp
    bool pending[kSlots] = {};
    int currentSlot = 0;
    double nextCheckTime = 0.0;
    double nextWriteTime = 0.0;
    double windowStart = 0.0;
    double frameStart = 0.0;
    double cpuSum = 0.0, cpuMax = 0.0;  // milliseconds
    double gpuSum = 0.0, gpuMax = 0.0;  // milliseconds
    int frames = 0;
    int gpuSamples = 0;
    std::string folder;
};

// Start of a render call: the enable check and the start-of-frame measurement.
void PerfFrameBegin(PerfSampler& sampler);
// End of a successful render call: the end-of-frame measurement and, when due, one line.
void PerfFrameEnd(PerfSampler& sampler, int viewportWidth, int viewportHeight, float renderScale);
// Deletes the instance's GPU queries (GL release of the instance).
void PerfReleaseQueries(PerfSampler& sampler);

// The folders looked at for perf_on, in order; built once, each ends in a separator.
const std::vector<std::string>& PerfFolderCandidates();

// The candidate order from its sources (null or empty: not there): Documents + "QuorFX", then
// OneDrive, USERPROFILE and PUBLIC each + "Documents" + "QuorFX".
std::vector<std::string> BuildPerfFolderCandidates(const std::string& documents, const char* oneDrive,
                                                   const char* userProfile, const char* publicFolder,
                                                   char separator);

// One log line, newline included.
struct PerfLineValues {
    std::string localTime;
    std::string pluginName;
    int viewportWidth = 0;
    int viewportHeight = 0;
    float renderScale = 1.0f;
    int frames = 0;
    double seconds = 0.0;  // length of the window
    double gpuSum = 0.0, gpuMax = 0.0;
    int gpuSamples = 0;
    double cpuSum = 0.0, cpuMax = 0.0;
};
std::string FormatPerfLine(const PerfLineValues& values);
