// The pictures qv-live feeds the plug-in: the built-in samples (the animated one in a loop of
// 4 s, its first 4 s frame for frame those qv-render gives), a PNG, a clip played in a
// loop (video or image sequence through ffmpeg) or a live stream (a camera through ffmpeg's
// v4l2 input, or any other ffmpeg input format). With the host clock stepped (--fps) a camera
// gives every frame in turn, so that a run can be repeated; following real time, its newest.
// A camera is read by a thread (tools/live/camera_feed.h), so waiting for it never blocks.
#pragma once

#include <csignal>
#include <string>

#include "host/image.h"
#include "tools/live/camera_feed.h"
#include "tools/live/live_options.h"
#include "media/ffmpeg_pipe.h"
#include "media/render_session.h"

namespace qvlive {

using namespace qvhost;
using namespace qvtesthost;
using namespace qvmedia;

class LiveSource {
public:
    // Finds the input's size and rate; InputUnreadable / FfmpegMissing with a message. Reads
    // interrupted by a signal give up once *stop is non-zero (set before any thread starts).
    RenderStatus Open(const LiveOptions& options, const volatile std::sig_atomic_t* stop, std::string* error);
    // Closes and opens the same input again (a camera unplugged and back, a clip that failed).
    RenderStatus Reopen(std::string* error);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The clip's own rate for a video, else the options' rate.
    const FrameRate& Rate() const { return rate_; }
    std::string Describe() const;

    // Waits up to `seconds` for a live stream's next frame (or its end); true when Next will
    // not wait. Other inputs are always ready.
    bool Ready(double seconds);
    // The picture at `frame` (frame / Rate() seconds into the input; a live stream gives its
    // newest). *changed is false when the picture is the one given before.
    RenderStatus Next(long frame, Image* picture, bool* changed, std::string* error);
    void Close();

private:
    const LiveOptions* options_ = nullptr;
    const volatile std::sig_atomic_t* stop_ = nullptr;
    Image still_;
    FfmpegReader reader_;
    CameraFeed feed_;  // a camera: read by a thread of its own
    bool camera_ = false;
    FrameRate rate_;
    int width_ = 0, height_ = 0;
    bool given_ = false;
    long position_ = -1;  // the clip's frame given last, counted on through its loops; -1 before the first
};

}  // namespace qvlive
