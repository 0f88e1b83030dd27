/*
 * Collects thumbnails while a clip is played through and lays them out as one labelled sheet. Add
 * is called per frame and keeps either the frames picked in advance from the expected length or,
 * when that is unknown, an evenly thinned set. Compose then takes the real frame count and looks
 * up the nearest kept thumbnail for each ideal position, so a clip that ends early still fills its
 * sheet from what was held.
 */
#include "media/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/bitmap_font.h"

namespace qvmedia {

// Spreads the cells evenly from the first frame to the last: 10 frames in 4 cells give 0, 3, 6 and
// 9. The result rises without repeats, which the binary search in Add relies on; 3 frames in 5
// cells give just 0, 1 and 2.
std::vector<long> ContactSheetFrames(long frameCount, int cells) {
    std::vector<long> frames;
    if (frameCount <= 0 || cells <= 0) return frames;
    // One cell shows the last frame; the early return also keeps cells - 1 from being a zero
    // divisor below.
    if (cells == 1 || frameCount == 1) return {frameCount - 1};
    for (int i = 0; i < cells; ++i) {
        const long f = std::lround(static_cast<double>(i) * (frameCount - 1) / (cells - 1));
        if (frames.empty() || frames.back() != f) frames.push_back(f);
    }
    return frames;
}

// Averages the source pixels under each output pixel. It works on premultiplied colour, so the
// hidden colour of transparent pixels does not bleed into the mean.
Image Shrink(const Image& picture, int width, int height) {
    const Image src = Converted(picture, Alpha::Premultiplied, Origin::TopLeft);
    Image out(width, height, Alpha::Premultiplied, Origin::TopLeft);
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<long>(y) * src.height / height);
        // Neighbouring ranges meet without gap or overlap: 10 rows into 4 give 0-2, 2-5, 5-7 and
        // 7-10, ends excluded. The max keeps at least one row when the output is larger than the
        // source.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long>(y + 1) * src.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(static_cast<long>(x) * src.width / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long>(x + 1) * src.width / width));
            unsigned sum[4] = {0, 0, 0, 0};
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u)
                    for (int c = 0; c < 4; ++c) sum[c] += src.At(u, v)[c];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            // Adding n / 2 rounds to nearest instead of down: a sum of 7 over 4 pixels gives 2.
            for (int c = 0; c < 4; ++c) out.At(x, y)[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

ContactSheet::ContactSheet(const ContactSheetOptions& options, long expectedFrames)
    : options_(options), expected_(expectedFrames) {
    options_.cells = std::max(1, options_.cells);
    options_.columns = std::max(1, options_.columns);
    options_.cellWidth = std::max(16, options_.cellWidth);
    if (expected_ > 0) wanted_ = ContactSheetFrames(expected_, options_.cells);
}

void ContactSheet::Add(long frame, double seconds, const Image& picture) {
    const int w = std::min(options_.cellWidth, picture.width);
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * picture.height / picture.width)));
    // Every frame is held until the next arrives (the clip may end early); then it stays
    // only if it is one of the wanted frames.
    if (last_ >= 0 && last_ != frame) {
        // With a known length the wanted list decides; without one, a frame stays if its number is
        // a multiple of the current stride.
        const bool lastKept = expected_ > 0 ? std::binary_search(wanted_.begin(), wanted_.end(), last_)
                                            : last_ % stride_ == 0;
        if (!lastKept) thumbs_.erase(last_);
    }
    thumbs_[frame] = Thumb{seconds, Shrink(picture, w, h)};
    last_ = frame;
    // Bounds the memory for a clip of unknown length. With 12 cells the 49th thumbnail takes the
    // stride from 1 to 2, and frames 0 to 48 thin out to the 25 even ones. The newest frame is
    // spared, as it may prove to be the clip's last.
    if (expected_ <= 0 && static_cast<long>(thumbs_.size()) > 4L * options_.cells) {
        stride_ *= 2;
        for (auto it = thumbs_.begin(); it != thumbs_.end();)
            it = (it->first % stride_ != 0 && it->first != last_) ? thumbs_.erase(it) : std::next(it);
    }
}

Image ContactSheet::Compose(long totalFrames) const {
    std::vector<long> chosen;
    for (long want : ContactSheetFrames(totalFrames, options_.cells)) {
        // The kept frame nearest to the ideal one.
        auto it = thumbs_.lower_bound(want);
        long best = -1;
        if (it != thumbs_.end()) best = it->first;
        if (it != thumbs_.begin()) {
            const long before = std::prev(it)->first;
            // On a tie the later frame wins: wanting 5 with 4 and 6 kept picks 6.
            if (best < 0 || want - before < best - want) best = before;
        }
        // Two ideal positions can share a nearest frame. The positions rise, so comparing with the
        // last choice is enough to drop repeats.
        if (best >= 0 && (chosen.empty() || chosen.back() != best)) chosen.push_back(best);
    }
    if (chosen.empty()) return Image(1, 1, Alpha::Straight, Origin::TopLeft);

    const Image& first = thumbs_.at(chosen.front()).picture;
    // The first thumbnail sets the cell size; a larger one is cropped to it and a smaller one
    // leaves background showing.
    const int cw = first.width, ch = first.height;
    const int gap = 4;
    const int columns = std::min<int>(options_.columns, static_cast<int>(chosen.size()));
    // Rounds up, so 7 pictures in 3 columns get 3 rows.
    const int rows = static_cast<int>((chosen.size() + columns - 1) / columns);
    Image sheet(columns * cw + (columns + 1) * gap, rows * ch + (rows + 1) * gap, Alpha::Straight, Origin::TopLeft);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 24;
        sheet.rgba[i + 3] = 255;
    }
    const int scale = cw >= 200 ? 2 : 1;
    for (size_t k = 0; k < chosen.size(); ++k) {
        const Thumb& thumb = thumbs_.at(chosen[k]);
        const int left = gap + static_cast<int>(k % columns) * (cw + gap);
        const int top = gap + static_cast<int>(k / columns) * (ch + gap);
        for (int y = 0; y < std::min(ch, thumb.picture.height); ++y)
            for (int x = 0; x < std::min(cw, thumb.picture.width); ++x) {
                const uint8_t* s = thumb.picture.At(x, y);
                const unsigned bg = ((x / 8 + y / 8) & 1) ? 70 : 100;  // checkerboard behind transparency
                uint8_t* d = sheet.At(left + x, top + y);
                // The thumbnail is premultiplied, so its colour is added unscaled to the share of
                // background it lets through: colour 64 at alpha 128 over 100 gives 64 + 50 = 114.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::min(255u, s[c] + (bg * (255u - s[3]) + 127) / 255));
                d[3] = 255;
            }
        if (!options_.labels) continue;
        char label[64];
        std::snprintf(label, sizeof label, "#%ld %.2f s", chosen[k], thumb.seconds);
        const int tw = TextWidth(label, scale), th = TextHeight(scale);
        // Darkens a strip behind the label to a quarter so the white text stands out, with a
        // margin of one font pixel on each side and no spill beyond the cell.
        for (int y = 0; y < th + 2 * scale && y < ch; ++y)
            for (int x = 0; x < tw + 2 * scale && x < cw; ++x) {
                uint8_t* d = sheet.At(left + x, top + y);
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] / 4);
            }
        const uint8_t white[4] = {255, 255, 255, 255};
        DrawText(&sheet, left + scale, top + scale, label, scale, white);
    }
    return sheet;
}

}  // namespace qvmedia
