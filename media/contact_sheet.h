// A contact sheet: a grid of evenly spaced frames of a clip, each over a checkerboard (so
// transparency shows) with its frame number and time printed on it (unless switched off), for
// READMEs and reviews.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/image.h"

namespace qvmedia {

using namespace qvhost;

struct ContactSheetOptions {
    int cells = 12;         // frames shown (fewer when the clip is shorter)
    int columns = 4;
    int cellWidth = 320;    // thumbnail width in pixels (never wider than the frames)
    bool labels = true;     // frame number and time printed over each cell
};

// `cells` evenly spaced frame indices out of 0 .. frameCount - 1, first and last included,
// ascending, without repeats.
std::vector<long> ContactSheetFrames(long frameCount, int cells);

// Collects thumbnails while a clip renders, then lays them out.
class ContactSheet {
public:
    // `expectedFrames` <= 0 when the clip length is not known in advance: frames are then
    // kept at a stride that doubles as the clip grows.
    ContactSheet(const ContactSheetOptions& options, long expectedFrames);

    // `picture` in any convention; shrunk to the cell size at once.
    void Add(long frame, double seconds, const Image& picture);
    // The sheet for a clip of `totalFrames` frames (straight alpha, top-left, opaque).
    Image Compose(long totalFrames) const;

private:
    struct Thumb {
        double seconds;
        Image picture;  // premultiplied, top-left, cell size
    };
    ContactSheetOptions options_;
    long expected_;
    long stride_ = 1;
    std::vector<long> wanted_;
    std::map<long, Thumb> thumbs_;
    long last_ = -1;
};

// Box-filtered shrink to width x height (premultiplied, top-left result).
Image Shrink(const Image& picture, int width, int height);

}  // namespace qvmedia
