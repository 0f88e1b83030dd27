// The photo the network's tests run on (python3-skimage's astronaut) and how masks are compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/image.h"
#include "testhost/png_io.h"

namespace segtest {

constexpr const char* kAstronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";

// The photo at 256 x 256 (a 2 x 2 box average of the 512 x 512 file), opaque, top row first.
inline const qvhost::Image& Astronaut() {
    static const qvhost::Image picture = [] {
        qvhost::Image file;
        std::string error;
        qvhost::Image small(256, 256, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
        if (!qvtesthost::ReadPng(kAstronaut, &file, &error) || file.width != 512 || file.height != 512) {
            ADD_FAILURE() << "cannot read " << kAstronaut << ": " << error;
            return small;
        }
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += file.At(2 * x + k % 2, 2 * y + k / 2)[c];
                    small.At(x, y)[c] = static_cast<uint8_t>(c == 3 ? 255 : (sum + 2) / 4);
                }
        return small;
    }();
    return picture;
}

// The network's input as the reference takes it: `height` x `width` RGB in [0, 1], top row
// first, pixel (x, y) of the input being picture pixel (x + dx, y + dy), black outside it.
inline std::vector<float> ReferenceInput(const qvhost::Image& picture, int width, int height, int dx, int dy) {
    std::vector<float> rgb(static_cast<size_t>(width) * height * 3, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = picture.At(px, py)[c] / 255.0f;
        }
    return rgb;
}

struct MaskDifference {
    double largest = 0.0;
    double mean = 0.0;
    double iou = 1.0;  // of the two masks thresholded at 0.5
};

inline MaskDifference Compare(const std::vector<float>& gpu, const std::vector<float>& cpu) {
    MaskDifference d;
    size_t both = 0, either = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        const double diff = std::fabs(static_cast<double>(gpu[i]) - cpu[i]);
        d.largest = std::max(d.largest, diff);
        d.mean += diff;
        both += gpu[i] > 0.5f && cpu[i] > 0.5f;
        either += gpu[i] > 0.5f || cpu[i] > 0.5f;
    }
    d.mean /= static_cast<double>(gpu.size());
    d.iou = either == 0 ? 1.0 : static_cast<double>(both) / either;
    return d;
}

}  // namespace segtest
