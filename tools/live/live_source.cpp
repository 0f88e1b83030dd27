#include "tools/live/live_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>


namespace qvlive {
namespace {

// The animated sample plays in a loop: its walk and arm swing, then a second standing still.
constexpr double kSampleLoopSeconds = kAnimatedSampleStillFrom + 1.0;

}  // namespace

RenderStatus LiveSource::Open(const LiveOptions& options, const volatile std::sig_atomic_t* stop, std::string* error) {
    options_ = &options;
    stop_ = stop;
    rate_ = options.rate;
    if (options.input != InputKind::Clip)
        return OpenPictureInput(options.input, options.inputPath, options.width, options.height, &still_, &width_,
                                &height_, error);
    camera_ = !options.cameraFormat.empty();
    // A device that is not there: say so plainly rather than pass on ffprobe's words.
    if (camera_ && options.cameraFormat == "v4l2" && access(options.inputPath.c_str(), R_OK) != 0) {
        *error = "no camera at " + options.inputPath + ": " + std::strerror(errno) +
                 " (name another with --camera DEVICE)";
        return RenderStatus::InputUnreadable;
    }
    // A generated source standing in for a camera comes at its own rate, as a camera does.
    const bool followed = camera_ && !options.rateGiven;
    reader_.SetRealTime(followed && options.cameraFormat != "v4l2");
    reader_.SetStopFlag(stop);
    if (!reader_.Open(options.tools, options.inputPath, options.rate, error, options.cameraFormat))
        return reader_.LastError() == FfmpegError::Missing ? RenderStatus::FfmpegMissing : RenderStatus::InputUnreadable;
    if (camera_) feed_.Start(&reader_, followed ? CameraFeed::Pace::Newest : CameraFeed::Pace::EveryFrame);
    const VideoInfo& info = reader_.Info();
    width_ = info.width;
    height_ = info.height;
    if (camera_ || !IsSequencePattern(options.inputPath)) rate_ = info.rate;
    return RenderStatus::Ok;
}

RenderStatus LiveSource::Reopen(std::string* error) {
    Close();
    given_ = false;
    position_ = -1;
    return Open(*options_, stop_, error);
}

void LiveSource::Close() {
    feed_.Stop();
    reader_.Close();
}

std::string LiveSource::Describe() const {
    std::string what;
    switch (options_->input) {
        case InputKind::AnimatedSample: what = "the animated sample"; break;
        case InputKind::StillSample: what = "the still sample"; break;
        case InputKind::PngFile: what = options_->inputPath; break;
        case InputKind::Clip:
            what = options_->cameraFormat.empty() ? options_->inputPath + " (in a loop)"
                                                  : options_->inputPath + " (" + options_->cameraFormat + ")";
            break;
    }
    return what + ", " + std::to_string(width_) + "x" + std::to_string(height_) + " at " + rate_.Text() + " fps";
}

bool LiveSource::Ready(double seconds) { return !camera_ || feed_.Wait(seconds); }

RenderStatus LiveSource::Next(long frame, Image* picture, bool* changed, std::string* error) {
    *changed = true;
    switch (options_->input) {
        case InputKind::AnimatedSample: {
            const long loop = std::max(1L, std::lround(kSampleLoopSeconds * rate_.Fps()));
            *picture = MakeAnimatedSample(width_, height_, static_cast<int>(frame % loop), rate_.Fps(), options_->sampleOptions);
            return RenderStatus::Ok;
        }
        case InputKind::StillSample:
        case InputKind::PngFile:
            *changed = !given_;
            if (!given_) *picture = still_;
            given_ = true;
            return RenderStatus::Ok;
        case InputKind::Clip:
            break;
    }
    if (camera_) {
        switch (feed_.Take(picture, error)) {
            case CameraFeed::Taken::Frame: return RenderStatus::Ok;
            case CameraFeed::Taken::NoneYet: *changed = false; return RenderStatus::Ok;
            case CameraFeed::Taken::Ended: break;
        }
        if (error->empty()) *error = "the camera stream " + options_->inputPath + " ended";
        return RenderStatus::InputUnreadable;
    }
    // A clip keeps to `frame`: frames are skipped when the plug-in is slower than the clip, and
    // shown again when it is faster.
    if (position_ < 0) position_ = frame - 1;  // opened (again) at `frame`: the clip's top there
    *changed = frame > position_;
    while (position_ < frame) {
        if (!reader_.Next(picture, error)) {
            if (!error->empty()) return RenderStatus::InputUnreadable;
            // The end of the clip: from the top again.
            if (!reader_.Restart(error) || !reader_.Next(picture, error)) {
                if (error->empty()) *error = "cannot read input " + options_->inputPath + ": no frames";
                return RenderStatus::InputUnreadable;
            }
        }
        ++position_;
    }
    return RenderStatus::Ok;
}

}  // namespace qvlive
