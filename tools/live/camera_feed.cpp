#include "tools/live/camera_feed.h"

#include <chrono>

namespace qvhost {

void CameraFeed::Start(FfmpegReader* reader) {
    reader_ = reader;
    stopping_ = false;
    thread_ = std::thread([this] { Pump(); });
}

void CameraFeed::Pump() {
    Image frame;
    std::string error;
    while (!stopping_) {
        if (!reader_->Next(&frame, &error)) break;
        std::lock_guard<std::mutex> lock(mutex_);
        newest_ = std::move(frame);
        ++serial_;
        arrived_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    error_ = error;
    arrived_.notify_all();
}

bool CameraFeed::Newest(Image* frame, const volatile std::sig_atomic_t* stop, std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (serial_ == given_ && !ended_) {
        if (stop && *stop) return false;
        arrived_.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (serial_ == given_) {
        *error = error_;
        return false;
    }
    *frame = newest_;
    given_ = serial_;
    return true;
}

void CameraFeed::Stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;  // the thread ends after the frame it waits for: a live source keeps coming
    thread_.join();
    reader_->Close();
}

}  // namespace qvhost
