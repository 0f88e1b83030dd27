/*
 * Keeps copies of the latest frames with their times and controls, so that a paused frame can be
 * drawn again with its history. Keep appends and drops the oldest at capacity.
 */
#include "frei0r/frame_replay.h"

#include <algorithm>
#include <utility>

namespace qvfrei0r {

bool FrameReplay::Controls::Same(const Controls& other, size_t index) const {
    return sliders[index] == other.sliders[index] && elements[index] == other.elements[index];
}

// The lower bounds of 1 keep bytes_ above zero for the division. A 1920x1080 frame takes 8,294,400
// bytes; at least one frame is kept, however large.
FrameReplay::FrameReplay(int width, int height)
    : bytes_(static_cast<size_t>(std::max(width, 1)) * static_cast<size_t>(std::max(height, 1)) * 4),
      capacity_(std::clamp<size_t>(kBudgetBytes / bytes_, 1, kFrames)) {}

void FrameReplay::Keep(const uint8_t* picture, double seconds, const Controls& controls) {
    Frame frame;
    if (frames_.size() >= capacity_) {
        frame = std::move(frames_.front());  // reuses its memory
        frames_.pop_front();
    }
    frame.picture.assign(picture, picture + bytes_);
    frame.seconds = seconds;
    frame.controls = controls;
    frames_.push_back(std::move(frame));
}

void FrameReplay::ReplaceNewestPicture(const uint8_t* picture) {
    if (!frames_.empty()) frames_.back().picture.assign(picture, picture + bytes_);
}

// Only controls changed since the newest frame was kept override the past. If a slider was 0.2 in
// frame k and 0.5 in the newest, a current 0.5 replays 0.2, while 0.8 replays 0.8.
FrameReplay::Controls FrameReplay::ReplayControls(size_t k, const Controls& now) const {
    Controls played = frames_[k].controls;
    const Controls& paused = frames_.back().controls;
    const size_t n = std::min({played.sliders.size(), paused.sliders.size(), now.sliders.size()});
    for (size_t i = 0; i < n; ++i) {
        if (now.Same(paused, i)) continue;
        played.sliders[i] = now.sliders[i];
        played.elements[i] = now.elements[i];
    }
    return played;
}

}  // namespace qvfrei0r
