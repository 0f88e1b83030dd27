// A camera played live: a thread takes every frame ffmpeg delivers as it comes and keeps only
// the newest, so a plug-in slower than the camera shows it late by one frame, not by the
// frames that would queue in the device and the pipe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "host/image.h"
#include "tools/render/ffmpeg_pipe.h"

namespace qvhost {

class CameraFeed {
public:
    CameraFeed() = default;
    ~CameraFeed() { Stop(); }
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    // Takes over an opened reader and starts the thread.
    void Start(FfmpegReader* reader);
    // A frame newer than the last one given, waiting for it; false when the stream ended (the
    // reason in *error) or *stop became non-zero.
    bool Newest(Image* frame, const volatile std::sig_atomic_t* stop, std::string* error);
    // Ends the thread (after the frame it is reading) and the reader.
    void Stop();

private:
    void Pump();

    FfmpegReader* reader_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    Image newest_;
    long serial_ = 0, given_ = 0;
    bool ended_ = false;
    std::string error_;
};

}  // namespace qvhost
