// qv-segment's work: one picture through the person network on a headless GL context, and the
// probability mask as a binary 16-bit PGM.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "segmentation/person_network.h"

namespace qvsegment {

// The person probability of every pixel of `picture` (whose size must be the model's input
// size; the whole picture is the crop), row 0 at the top. False with a reason otherwise.
bool SegmentPicture(const qvhost::Image& picture, segmentation::NetworkModel model, std::vector<float>* mask,
                    std::string* error);

// Writes `values` (width x height, top row first, in [0, 1]) as P5 with maxval 65535, each
// value rounded to the nearest of 0 .. 65535, big-endian as PGM has it.
bool WritePgm16(const std::string& path, int width, int height, const std::vector<float>& values, std::string* error);

}  // namespace qvsegment
