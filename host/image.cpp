/*
 * Copies pictures between alpha conventions and row orders. Converted first copies the rows in the
 * wanted order, then runs a row function in place over the copy where the alpha differs, so the
 * source is never changed.
 */
#include "host/image.h"

#include <algorithm>
#include <cstring>

namespace qvhost {

Image::Image(int w, int h, Alpha a, Origin o)
    : width(w), height(h), alpha(a), origin(o),
      rgba(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0) {}

void PremultiplyRow(const uint8_t* in, uint8_t* out, int pixels) {
    for (int i = 0; i < pixels * 4; i += 4) {
        const unsigned a = in[i + 3];
        if (a == 255) {
            if (out != in) std::memcpy(out + i, in + i, 4);
            continue;
        }
        // Adding 127 before the division rounds to nearest: colour 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100.
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>((in[i + c] * a + 127) / 255);
        out[i + 3] = static_cast<uint8_t>(a);
    }
}

void UnpremultiplyRow(const uint8_t* in, uint8_t* out, int pixels) {
    for (int i = 0; i < pixels * 4; i += 4) {
        const unsigned a = in[i + 3];
        if (a == 255) {
            if (out != in) std::memcpy(out + i, in + i, 4);
            continue;
        }
        // Alpha 0 is caught before the division. Colour 100 at alpha 128 gives (25500 + 64) / 128
        // = 199, one less than the 200 it may have come from. The limit of 255 is for colours
        // larger than their alpha.
        for (int c = 0; c < 3; ++c)
            out[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (in[i + c] * 255u + a / 2) / a));
        out[i + 3] = static_cast<uint8_t>(a);
    }
}

Image Converted(const Image& image, Alpha alpha, Origin origin) {
    Image out(image.width, image.height, alpha, origin);
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        const int srcRow = (origin == image.origin) ? y : image.height - 1 - y;
        std::memcpy(out.rgba.data() + rowBytes * y, image.rgba.data() + rowBytes * srcRow, rowBytes);
    }
    if (alpha == image.alpha) return out;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = out.rgba.data() + rowBytes * y;
        if (alpha == Alpha::Premultiplied) PremultiplyRow(row, row, image.width);
        else UnpremultiplyRow(row, row, image.width);
    }
    return out;
}

}  // namespace qvhost
