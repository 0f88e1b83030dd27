// The frames an instance played since its effect last started afresh, kept so that a redraw
// with a control changed (an editor paused on a frame) can start the effect again and play
// them once more: the trails, inertia and debris are then the ones the frame had, drawn with
// the new control. Each frame keeps its picture, its time and the control values it was drawn
// with (keyframed controls differ from frame to frame); played again, a frame takes its own
// values except for the controls changed during the pause.
//
// It keeps the latest kFrames frames at every size up to kLargestExactWidth x
// kLargestExactHeight, so at those sizes a redraw within kFrames frames of a restart (the clip's
// start, a seek) equals what playing with the new control draws. That costs up to
// kBudgetBytes (99.5 MB) per instance, only in hosts that redraw (MLT and unknown ones).
// Larger frames keep fewer (3 at 3840x2160), never less than the newest one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qvfrei0r {

class FrameReplay {
public:
    static constexpr size_t kFrames = 12;
    static constexpr size_t kLargestExactWidth = 1920, kLargestExactHeight = 1080;
    static constexpr size_t kBudgetBytes = kFrames * kLargestExactWidth * kLargestExactHeight * 4;

    // The controls as the instance holds them: per control its normalised slider value and
    // its element index (each control uses one of the two).
    struct Controls {
        std::vector<double> sliders;
        std::vector<int> elements;
        bool Same(const Controls& other, size_t index) const;
    };
    struct Frame {
        std::vector<uint8_t> picture;  // RGBA8, as the host handed it
        double seconds = 0.0;
        Controls controls;
    };

    // For frames of width x height RGBA8 pixels.
    FrameReplay(int width, int height);

    // How many frames are kept at this size.
    size_t Capacity() const { return capacity_; }
    size_t Size() const { return frames_.size(); }
    bool Empty() const { return frames_.empty(); }
    const Frame& At(size_t k) const { return frames_[k]; }  // oldest first
    const Frame& Newest() const { return frames_.back(); }

    void Clear() { frames_.clear(); }
    // A frame drawn: kept as the newest, the oldest dropped when more than Capacity().
    void Keep(const uint8_t* picture, double seconds, const Controls& controls);
    // The newest frame's picture replaced (a redraw of it with another picture from before).
    void ReplaceNewestPicture(const uint8_t* picture);

    // The controls frame k is drawn with when played again now that the instance holds `now`:
    // the frame's own values, except for every control `now` holds otherwise than the newest
    // frame was drawn with (the ones changed while paused), which take their value from `now`.
    Controls ReplayControls(size_t k, const Controls& now) const;

private:
    size_t bytes_;
    size_t capacity_;
    std::deque<Frame> frames_;
};

}  // namespace qvfrei0r
