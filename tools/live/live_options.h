// qv-live's command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "media/control_ramp.h"
#include "media/ffmpeg_pipe.h"
#include "media/render_session.h"
#include "media/tool_arguments.h"

namespace qvlive {

using namespace qvhost;
using namespace qvtesthost;
using namespace qvmedia;

// The shared part (media/tool_arguments.h) as qv-render reads it; with --fps
// (rateGiven) the host clock steps 1/F per frame, else it follows real time.
struct LiveOptions : SharedArguments {
    InputKind input = InputKind::AnimatedSample;
    std::string cameraFormat;              // non-empty: a live input through ffmpeg -f FORMAT (inputPath the device)
    int windowWidth = 1100, windowHeight = 540;
    std::vector<ParamSetting> panelParams; // set through the panel's own code path (tests, scripts)
    bool checker = true;
    std::string snapshot, screenshot, record;
    bool overwriteTake = false;  // --overwrite: --record FILE replaces a file of that name
    FfmpegTools tools;
};

// False with a message on a bad command line.
bool ParseLiveOptions(int argc, char** argv, LiveOptions* options, std::string* error);
void PrintLiveUsage(FILE* out);

}  // namespace qvlive
