// A camera read by a thread of its own, so that the window never waits on ffmpeg: followed in
// real time the thread takes every frame as it comes and keeps only the newest (a plug-in
// slower than the camera shows it late by one frame, not by the frames that would queue in
// the device and the pipe); stepped, it reads one frame ahead and gives every frame in turn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/image.h"
#include "media/ffmpeg_pipe.h"

namespace qvlive {

using namespace qvhost;
using namespace qvmedia;

class CameraFeed {
public:
    enum class Pace { Newest, EveryFrame };
    enum class Taken { Frame, NoneYet, Ended };

    CameraFeed() = default;
    ~CameraFeed() { Stop(); }
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    // Takes over an opened reader and starts the thread.
    void Start(FfmpegReader* reader, Pace pace);
    // Waits up to `seconds` for a frame newer than the last one taken, or the stream's end;
    // true when Take has one of them.
    bool Wait(double seconds);
    // Without waiting: the newer frame, none yet, or the end (the reason in *error, empty at
    // a clean end).
    Taken Take(Image* frame, std::string* error);
    // Ends ffmpeg, then the thread (a read blocked on a camera that stopped sending ends with
    // ffmpeg), then the reader. Start may follow.
    void Stop();

private:
    void Pump();

    FfmpegReader* reader_ = nullptr;
    Pace pace_ = Pace::Newest;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;  // a frame came or the stream ended
    std::condition_variable taken_;    // a frame was taken or a stop asked for
    Image newest_;
    long serial_ = 0, given_ = 0;
    bool ended_ = false;
    std::string error_;
};

}  // namespace qvlive
