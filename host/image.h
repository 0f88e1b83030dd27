// An RGBA8 picture in memory, tagged with its alpha convention and row order, and the
// conversions between the file convention (straight alpha, top row first) and the GL
// convention (premultiplied alpha, bottom row first, as hosts deliver textures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvhost {

enum class Alpha { Straight, Premultiplied };
enum class Origin { TopLeft, BottomLeft };  // which row comes first in `rgba`

struct Image {
    int width = 0;
    int height = 0;
    Alpha alpha = Alpha::Straight;
    Origin origin = Origin::TopLeft;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows packed, no padding

    Image() = default;
    Image(int w, int h, Alpha a, Origin o);  // zero-filled (transparent black)

    bool Empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) counted from the first stored row.
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// One row of `pixels` RGBA8 pixels from straight to premultiplied alpha and back, with the
// rounding Converted uses; `in` and `out` may be the same row.
void PremultiplyRow(const uint8_t* in, uint8_t* out, int pixels);
void UnpremultiplyRow(const uint8_t* in, uint8_t* out, int pixels);

// Returns a copy in the requested convention (flips rows, premultiplies or un-premultiplies
// with rounding as needed). Premultiplying then un-premultiplying is exact where alpha = 255
// and loses colour precision as alpha goes to 0 (colour is 0 where alpha is 0).
Image Converted(const Image& image, Alpha alpha, Origin origin);

// The file convention and the GL convention.
inline Image ToFileLayout(const Image& image) { return Converted(image, Alpha::Straight, Origin::TopLeft); }
inline Image ToGlLayout(const Image& image) { return Converted(image, Alpha::Premultiplied, Origin::BottomLeft); }

}  // namespace qvhost
