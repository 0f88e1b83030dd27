// qv-live's command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/animated_sample.h"
#include "tools/render/control_ramp.h"
#include "tools/render/ffmpeg_pipe.h"
#include "tools/render/render_session.h"

namespace qvhost {

struct LiveOptions {
    std::string plugin;

    InputKind input = InputKind::AnimatedSample;
    std::string inputPath;                 // PngFile, Clip; the device or source for a camera
    std::string cameraFormat;              // non-empty: a live input through ffmpeg -f FORMAT
    AnimatedSampleOptions sample;

    int width = 0, height = 0;             // plug-in viewport; 0: the input's size (640 x 360 for the samples)
    int windowWidth = 1100, windowHeight = 540;
    long frames = 0;                       // 0: until closed
    FrameRate rate;                        // the samples' and stills' rate, and the step with --fps
    bool steppedClock = false;             // --fps: the host clock steps 1/F per frame, else real time
    float bpm = 120.0f;
    std::vector<ParamSetting> params;      // as qv-render's --param
    std::vector<ParamSetting> panelParams; // set through the panel's own code path (tests, scripts)
    bool checker = true;

    std::string snapshot, screenshot, record;
    FfmpegTools tools;
    bool help = false;
};

// False with a message on a bad command line.
bool ParseLiveOptions(int argc, char** argv, LiveOptions* options, std::string* error);
void PrintLiveUsage(FILE* out);

}  // namespace qvhost
