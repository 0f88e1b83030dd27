// The live-change run (--live): how a control turned in the middle of a show costs the frames
// around it. Each case runs in a child process of its own (a fresh GL context, no program of
// an earlier case in the process) at 640 x 360 on the walking sample, one frame per glFinish
// on the host clock: instantiate, the first frame, 2 s of the starting state, the change
// (or a slider dragged over 30 frames, a new value each frame), then 4 s of the new state (an
// LFO case: the slider moves every frame from the change on).
// Under the no-op driver and on llvmpipe, with the driver's disk cache off (cold) and warm
// (a private cache directory filled by a first run of the same case).
#pragma once

#include <string>
#include <vector>

#include "bench/bench_options.h"

namespace qvbench {

struct LiveFigures {
    std::string caseName;
    bool noop = false;       // GALLIUM_NOOP=1
    bool warm = false;       // disk cache warm
    double instantiate = 0;  // ms, code 18 (the plug-in's GL initialisation)
    double first = 0;        // ms, the first frame
    double steady = 0;       // ms, median of the 30 frames before the change
    double change = 0;       // ms, the frame after the change (a drag: its first frame)
    double later = 0;        // ms, the slowest frame after that (a drag's other frames, then 4 s)
    double laterAt = 0;      // host seconds after the change of that frame
    double held = 0;         // ms, median of the last 30 frames (the new state has held ~4 s)
};

// The child's side (--live-child N); returns its exit status.
int RunLiveChild(const Options& opt);

// Runs every case in every configuration and prints the table; returns the exit status.
int RunLive(const Options& opt);

}  // namespace qvbench
