// One render of a clip through an FFGL plug-in, as a host would run it: frames from the
// built-in samples, a PNG or a clip read through ffmpeg; the host clock, beat and bar phase
// advancing at the clip's frame rate; controls set once or ramped over the clip; results
// written as the last frame (PNG), a video through ffmpeg, numbered PNGs and a contact
// sheet. A keyer may run before the plug-in on the same layer, as a host chains two effects
// (media/layer_chain.h), the result kept keyed or put over the input. Every output is written under a temporary name and renamed only when the whole
// render succeeded. qv-render is a thin command line over this.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "host/host_clock.h"
#include "media/contact_sheet.h"
#include "media/control_ramp.h"
#include "media/ffmpeg_pipe.h"

namespace qvhost {
class PluginHost;
}

namespace qvmedia {

using namespace qvhost;
using namespace qvtesthost;

enum class RenderStatus {
    Ok = 0,
    Failed = 1,            // the plug-in or GL failed
    BadRequest = 2,        // unusable options (unknown control, impossible output type)
    FfmpegMissing = 3,
    InputUnreadable = 4,
    OutputUnwritable = 5,
    Interrupted = 130,     // SIGINT/SIGTERM: outputs removed
};
// The process exit code for a status (the enum values).
inline int ExitCode(RenderStatus status) { return static_cast<int>(status); }

enum class InputKind { AnimatedSample, StillSample, PngFile, Clip };

// The texture formats of the host's input and framebuffer: 8-bit, or half float as hosts that mix
// in 16 bits hand over (nothing clamps what the plug-in writes there).
enum class HostFormat { Rgba8, Rgba16F };

// The inputs that need no ffmpeg: the samples (`width` x `height`, 0 for 640 x 360; the still
// one made into *still) and a PNG read into *still. Sets the input's size; InputUnreadable
// with a message for a PNG that cannot be read. Ok and nothing done for a clip.
RenderStatus OpenPictureInput(InputKind kind, const std::string& path, int width, int height, Image* still,
                              int* inputWidth, int* inputHeight, std::string* error);

// What a host tells the plug-in before frame `frame` of a clip at `rate`: the time in
// seconds (frame / rate) and the bar phase at `bpm` (host/host_clock.h).
HostClock HostClockAt(long frame, const FrameRate& rate, float bpm);

struct RenderRequest {
    std::string plugin;  // path of the plug-in library (unused when a host is passed)

    InputKind input = InputKind::AnimatedSample;
    std::string inputPath;          // PngFile, Clip (a video file or an image-sequence pattern)
    AnimatedSampleOptions sample;
    int width = 0, height = 0;      // host viewport; 0: the input's size (640 x 360 for the samples)
    long frames = 0;                // frames to render; 0: the whole clip (required for the others)
    FrameRate rate;                 // samples, stills and image sequences; a video's own rate wins
    float bpm = 120.0f;
    bool powerOfTwo = false;        // input texture allocated at power-of-two size
    HostFormat hostFormat = HostFormat::Rgba8;
    std::vector<ParamSetting> params;
    // A first plug-in on the layer (empty: none): the keyer, path and controls; and the
    // result over the untouched input picture instead of alone.
    std::string keyer;
    std::vector<ParamSetting> keyParams;
    bool overInput = false;

    std::string lastFramePng;       // the last frame
    std::string video;              // .mp4/.mov/.mkv/.webm/.avi through ffmpeg
    VideoCodec codec = VideoCodec::Auto;
    bool alpha = false;             // the video keeps alpha (ProRes 4444 / VP9)
    std::string framesDir;          // frame_0000.png ... (straight alpha)
    std::string contactSheet;       // PNG
    ContactSheetOptions sheet;
    FfmpegTools tools;
};

struct RenderCallbacks {
    std::function<void(const std::string&)> log;               // informational lines
    std::function<void(long done, long total)> progress;       // after each frame; total -1 when unknown
    const volatile std::sig_atomic_t* cancel = nullptr;        // non-zero: stop, remove outputs
    // Use this loaded host and the GL context current on the calling thread instead of
    // loading the plug-in and making a headless context (tests share theirs).
    PluginHost* host = nullptr;
    // With `host`: the loaded keyer for a request that names one (null: loaded here).
    PluginHost* keyHost = nullptr;
};

RenderStatus RunRender(const RenderRequest& request, const RenderCallbacks& callbacks, std::string* error);

}  // namespace qvmedia
