#include "tools/live/camera_feed.h"

#include <chrono>
#include <csignal>

namespace qvlive {
namespace {

// How long ffmpeg has to end on SIGTERM before it is killed.
constexpr std::chrono::milliseconds kEndGrace{500};

}  // namespace

void CameraFeed::Start(FfmpegReader* reader, Pace pace) {
    Stop();
    reader_ = reader;
    pace_ = pace;
    stopping_ = false;
    serial_ = given_ = 0;
    ended_ = false;
    error_.clear();
    thread_ = std::thread([this] { Pump(); });
}

void CameraFeed::Pump() {
    Image frame;
    std::string error;
    while (true) {
        if (pace_ == Pace::EveryFrame) {  // one frame ahead, no more
            std::unique_lock<std::mutex> lock(mutex_);
            taken_.wait(lock, [this] { return stopping_ || given_ == serial_; });
        }
        if (stopping_ || !reader_->Next(&frame, &error)) break;
        std::lock_guard<std::mutex> lock(mutex_);
        newest_ = std::move(frame);
        ++serial_;
        changed_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    error_ = error;
    changed_.notify_all();
}

bool CameraFeed::Wait(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return serial_ != given_ || ended_; });
}

CameraFeed::Taken CameraFeed::Take(Image* frame, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (serial_ != given_) {
        *frame = std::move(newest_);
        given_ = serial_;
        taken_.notify_all();
        return Taken::Frame;
    }
    if (!ended_) return Taken::NoneYet;
    *error = error_;
    return Taken::Ended;
}

void CameraFeed::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    taken_.notify_all();
    // ffmpeg first: the thread may be blocked reading a camera that stopped sending but keeps
    // its pipe open, and only ffmpeg's end (its whole process group) ends that read.
    reader_->Signal(SIGTERM);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended = changed_.wait_for(lock, kEndGrace, [this] { return ended_; });
    }
    if (!ended) reader_->Signal(SIGKILL);
    thread_.join();
    reader_->Close();
}

}  // namespace qvlive
