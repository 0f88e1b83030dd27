// The pictures qv-live feeds the plug-in: the built-in samples (the animated one in a loop of
// 4 s, its first 4 s frame for frame those qv-render gives), a PNG, a clip played in a
// loop (video or image sequence through ffmpeg) or a live stream (a camera through ffmpeg's
// v4l2 input, or any other ffmpeg input format). With the host clock stepped (--fps) a camera
// gives every frame in turn, so that a run can be repeated; following real time, its newest.
#pragma once

#include <string>

#include "host/image.h"
#include "tools/live/camera_feed.h"
#include "tools/live/live_options.h"
#include "tools/render/ffmpeg_pipe.h"
#include "tools/render/render_session.h"

namespace qvhost {

class LiveSource {
public:
    // Finds the input's size and rate; InputUnreadable / FfmpegMissing with a message.
    RenderStatus Open(const LiveOptions& options, std::string* error);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The clip's own rate for a video, else the options' rate.
    const FrameRate& Rate() const { return rate_; }
    std::string Describe() const;

    // The picture at `frame` (frame / Rate() seconds into the input; a live stream gives its
    // newest). *changed is false when the picture is the one given before.
    RenderStatus Next(long frame, Image* picture, bool* changed, std::string* error);
    void SetStopFlag(const volatile std::sig_atomic_t* stop) {
        stop_ = stop;
        reader_.SetStopFlag(stop);
    }
    void Close();

private:
    const LiveOptions* options_ = nullptr;
    Image still_;
    FfmpegReader reader_;
    CameraFeed feed_;  // a camera followed in real time: its newest frame
    bool followed_ = false;
    const volatile std::sig_atomic_t* stop_ = nullptr;
    FrameRate rate_;
    int width_ = 0, height_ = 0;
    bool given_ = false;
    long position_ = -1;  // the clip's frame given last, counted on through its loops
};

}  // namespace qvhost
