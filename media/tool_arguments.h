// Command-line pieces the host tools share (qv-render, qv-live): the options both take, sizes,
// counts, PNG names and where the plug-in is by default.
#pragma once

#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "media/control_ramp.h"
#include "media/ffmpeg_pipe.h"
#include "media/render_session.h"

namespace qvmedia {

using namespace qvhost;
using namespace qvtesthost;

// What both tools read: the plug-in (and a keyer before it), the input, the viewport, timing,
// controls and ffmpeg.
// Each tool applies its own defaults afterwards.
struct SharedArguments {
    bool help = false;
    std::string plugin;
    std::string inputPath;              // --input
    std::string sample;                 // --sample: "animated", "still" or "" (not given)
    AnimatedSampleOptions sampleOptions;
    int width = 0, height = 0;          // --size
    long frames = 0;                    // --frames; 0: not given
    FrameRate rate;                     // --fps
    bool rateGiven = false;
    float bpm = 120.0f;
    std::vector<ParamSetting> params;   // --param
    bool key = false;                   // --key, or --key-plugin
    std::string keyPlugin;              // --key-plugin; KeyerPath() once resolved
    std::vector<ParamSetting> keyParams;  // --key-param
    bool overInput = false;             // --over-input
    std::string ffmpeg;                 // --ffmpeg
};

// The input named by --input (a PNG, else a clip) or --sample (the animated one by default).
InputKind SharedInputKind(const SharedArguments& a);

enum class ArgumentResult { Taken, NotShared, Bad };
// Reads argv[*i] when it is one of the shared options, with its value (moving *i on). Bad
// comes with a message.
ArgumentResult ParseSharedArgument(int argc, char** argv, int* i, SharedArguments* a, std::string* error);
// The value after argv[*i] (moving *i on); false with "OPTION needs a value".
bool NextArgument(int argc, char** argv, int* i, std::string* value, std::string* error);

// After the whole command line: the keyer's path (its default with --key alone) and the
// options that need --key; false with a message.
bool ResolveKeyArguments(SharedArguments* a, std::string* error);

bool EndsWithPng(const std::string& path);
// "WxH", each side 1..16384.
bool ParseSize(const std::string& text, int* w, int* h);
// A whole number in [low, high].
bool ParseCount(const std::string& text, long low, long high, long* value);
// The plug-in built in this tree when it exists, else QuorVantor.so next to the executable or
// one directory up, else the built one's path (or "QuorVantor.so" in a build without it).
std::string DefaultPluginPath();
// The keyer Quor Alpha built in this tree when it exists, else QuorAlpha.so next to the
// executable or one directory up, else the built one's path (or QuorAlpha.so next to the
// executable in a build without it), so that a missing keyer is named where it was looked for.
std::string DefaultKeyerPath();

}  // namespace qvmedia
