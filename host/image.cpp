#include "host/image.h"

#include <algorithm>
#include <cstring>

namespace qvhost {

Image::Image(int w, int h, Alpha a, Origin o)
    : width(w), height(h), alpha(a), origin(o),
      rgba(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0) {}

Image Converted(const Image& image, Alpha alpha, Origin origin) {
    Image out(image.width, image.height, alpha, origin);
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        const int srcRow = (origin == image.origin) ? y : image.height - 1 - y;
        std::memcpy(out.rgba.data() + rowBytes * y, image.rgba.data() + rowBytes * srcRow, rowBytes);
    }
    if (alpha == image.alpha) return out;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        uint8_t* p = &out.rgba[i];
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            if (alpha == Alpha::Premultiplied) {
                p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
            } else {
                p[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
            }
        }
    }
    return out;
}

}  // namespace qvhost
