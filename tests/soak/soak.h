// A long run of the plug-in as a busy host drives it: the animated sample at a small size,
// two instances in one context and one in a second context, interleaved frame by frame;
// every control set to a random value (seeded) every frame, except Render_Scale and
// Material, which cycle; the viewport changed every `viewportEvery` frames. It watches the
// host contract after every call, NaN and infinite pixels in the float host framebuffers,
// live GL objects per context and resident memory, and tears everything down at the end.
#pragma once

#include <cstdint>
#include <string>

#include "framework/main_variants.h"

namespace qvsoak {

struct SoakOptions {
    std::string pluginPath;
    int frames = 10000;
    int viewportEvery = 500;  // Render_Scale and Material cycle within this period as well
    int width = 64, height = 36;  // the largest viewport; the others are smaller or odd
    uint32_t seed = 1;
    bool verbose = false;  // a line per checkpoint
    // Quor Vantor's Render_Scale and Material are cycled through every period and must be
    // listed; a plug-in without them (Quor Alpha) gets every control at random instead.
    bool cycledControls = true;
};

struct SoakReport {
    bool setupFailed = false;
    std::string setupError;
    int framesRun = 0;
    int failedFrames = 0;          // frames that returned FF_FAIL
    int stateViolations = 0;
    std::string firstViolation;
    long nanPixels = 0;            // pixels with a NaN or infinite channel
    // Live GL objects (context A + context B), resident memory and heap in use at three points: after
    // the first frame, at the early checkpoint (frame 1,000 of 10,000: the first viewport
    // period end at or after a tenth of the run) and after the last frame. The checkpoints
    // sit at the same place of every cycle, so a steady run shows equal counts.
    // Programs and shaders are counted apart: the plug-in builds a specialised main program the
    // first time it meets a control state, at most kProgramsPerInstance per instance.
    int objectsStart = 0, objectsCheckpoint = 0, objectsEnd = 0;
    int programsCheckpoint = 0, programsEnd = 0;
    int instances = 0;
    static constexpr int kProgramsPerInstance = static_cast<int>(MainProgramVariants::kMaxVariants);
    int checkpointFrame = 0;
    long rssStartKiB = 0, rssCheckpointKiB = 0, rssEndKiB = 0;
    long heapStartKiB = 0, heapCheckpointKiB = 0, heapEndKiB = 0;  // malloc'ed and not freed
    int objectsLeftAfterTeardown = 0;  // beyond what the host itself holds, both contexts
    double seconds = 0;

    // The verdict: no violation, no failed frame, no bad pixel, objects other than programs flat
    // between the checkpoint and the end, programs within their bound, nothing left after teardown, and (for a checkpoint at frame
    // 1,000 or later, and without AddressSanitizer, which replaces the heap) heap in use
    // within 16 MiB between checkpoint and end; resident memory is reported. A warm-up (every viewport
    // size at every render scale once, then every combination of the other option controls, not
    // counted) comes before frame 1.
    bool Passed(std::string* why) const;
    std::string Describe() const;
};

SoakReport RunSoak(const SoakOptions& options);

}  // namespace qvsoak
