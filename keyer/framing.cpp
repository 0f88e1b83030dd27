/*
 * Works out which region of the picture the person network sees in a frame. Configure comes first
 * and resets the state when the size or framing changes; Next then picks a view per frame, and
 * OnBox takes in where people were found. OnBox sets the follow flag and crop that Next reads, so
 * a box takes effect at the following call of Next. The sizes are worked out in pixels, where a
 * square is square, and returned in uv.
 */
#include "keyer/framing.h"

#include <algorithm>
#include <cmath>

namespace keyer {

TileSet SearchTiles(int width, int height) {
    TileSet set;
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const bool landscape = w >= h;
    const float longSide = landscape ? w : h;
    const float side = landscape ? h : w;
    // Enough tiles that neighbours overlap by at least a sixth of a tile.
    size_t count = 1;
    // For 1920x1080, 840 / 900 rounds up to 1, and 1 more gives two tiles, starting at 0 and 840
    // and sharing 240 pixels. A picture within 2 percent of square gets one centred tile.
    if (longSide > side * 1.02f)
        count = static_cast<size_t>(std::ceil((longSide - side) / (side * (5.0f / 6.0f)))) + 1;
    count = std::min(count, TileSet::kMaxTiles);
    set.count = count;
    for (size_t i = 0; i < count; ++i) {
        const float start = count == 1 ? (longSide - side) * 0.5f
                                       : (longSide - side) * static_cast<float>(i) / static_cast<float>(count - 1);
        CropRect& tile = set.tiles[i];
        if (landscape) {
            tile = CropRect{start / w, 0.0f, (start + side) / w, 1.0f};
        } else {
            tile = CropRect{0.0f, start / h, 1.0f, (start + side) / h};
        }
    }
    return set;
}

CropRect SquareCropAround(const PersonBox& box, int width, int height, float margin, float minSideOfShorter) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float boxW = std::max(0.0f, box.u1 - box.u0) * w;
    const float boxH = std::max(0.0f, box.v1 - box.v0) * h;
    // A box of 384 by 648 pixels in 1920x1080 with margin 0.25 gives 648 * 1.5 = 972, above a
    // floor of 0.35 * 1080 = 378. The crop is not clamped to the picture, so it stays centred on
    // people near an edge.
    const float side = std::max(std::max(boxW, boxH) * (1.0f + 2.0f * margin), minSideOfShorter * std::min(w, h));
    const float cx = (box.u0 + box.u1) * 0.5f * w;
    const float cy = (box.v0 + box.v1) * 0.5f * h;
    return CropRect{(cx - side * 0.5f) / w, (cy - side * 0.5f) / h, (cx + side * 0.5f) / w, (cy + side * 0.5f) / h};
}

WholeView WholePictureView(int width, int height) {
    const long long w = std::max(width, 1);
    const long long h = std::max(height, 1);
    WholeView view;
    // The landscape model shows a picture larger than the square one only when the picture is at
    // least as wide as 16:9; the picture then fills its width, else the square's longer side.
    view.landscapeModel = 144 * w >= 256 * h;
    double cropW = 0.0, cropH = 0.0;
    if (view.landscapeModel) {
        cropW = static_cast<double>(w);
        cropH = static_cast<double>(w) * 144.0 / 256.0;
    } else {
        cropW = cropH = static_cast<double>(std::max(w, h));
    }
    // 1440x1080 takes the square model and a crop 1440 high: u is 0 and v is 180 / 1080, so the
    // crop runs from -0.167 to 1.167 vertically.
    const float u = static_cast<float>((cropW - w) * 0.5 / w), v = static_cast<float>((cropH - h) * 0.5 / h);
    view.crop = CropRect{-u, -v, 1.0f + u, 1.0f + v};
    return view;
}

void Framer::Configure(int width, int height, Framing framing) {
    // Unchanged arguments keep the follow crop and the counters, so a repeated call does not
    // restart the search.
    if (width == width_ && height == height_ && framing == framing_)
        return;
    width_ = width;
    height_ = height;
    framing_ = framing;
    tiles_ = SearchTiles(width, height);
    whole_ = WholePictureView(width, height);
    following_ = false;
    missing_ = 0;
    frame_ = 0;
    nextTile_ = 0;
}

ViewChoice Framer::Next() {
    ViewChoice choice;
    const unsigned frame = frame_++;
    if (framing_ == Framing::WholePicture) {
        choice.kind = ViewKind::Whole;
        choice.crop = whole_.crop;
        return choice;
    }
    // With two tiles and people found after frame 0, the views run tile 0, follow, follow, tile 1,
    // follow, follow.
    if (following_ && frame % kSearchEvery != 0) {
        choice.kind = ViewKind::Follow;
        choice.crop = followCrop_;
        return choice;
    }
    choice.kind = ViewKind::Tile;
    choice.tile = nextTile_;
    choice.crop = tiles_.tiles[nextTile_];
    nextTile_ = (nextTile_ + 1) % std::max<size_t>(tiles_.count, 1);
    return choice;
}

namespace {

bool Contains(const CropRect& outer, const CropRect& inner) {
    return inner.u0 >= outer.u0 && inner.v0 >= outer.v0 && inner.u1 <= outer.u1 && inner.v1 <= outer.v1;
}

}  // namespace

void Framer::OnBox(const PersonBox& box) {
    if (framing_ == Framing::WholePicture)
        return;
    if (!box.found) {
        // Misses count only while following, and a found box sets them back to zero; until the
        // limit the old crop stays in use.
        if (following_ && ++missing_ >= kLostAfter)
            following_ = false;
        return;
    }
    missing_ = 0;
    const CropRect wanted = SquareCropAround(box, width_, height_, kMargin, kMinSide);
    const float shorter = static_cast<float>(std::min(std::max(width_, 1), std::max(height_, 1)));
    // The crop's side in pixels: with a shorter side of 1080 the limit is 1350, so a box longer
    // than 900 pixels ends following.
    if ((wanted.u1 - wanted.u0) * static_cast<float>(std::max(width_, 1)) > kMaxSide * shorter) {
        following_ = false;
        return;
    }
    if (!following_) {
        following_ = true;
        followCrop_ = wanted;
        return;
    }
    // The people within the crop less half its margin, and the crop not far larger than needed.
    const CropRect needed = SquareCropAround(box, width_, height_, kMargin * 0.5f, 0.0f);
    const float wantedSide = wanted.u1 - wanted.u0;
    const float currentSide = followCrop_.u1 - followCrop_.u0;
    // Both sides are fractions of the same width and compare directly. A 972 pixel crop shrinks
    // once the wanted side is below about 680.
    if (!Contains(followCrop_, needed) || wantedSide < currentSide * 0.7f)
        followCrop_ = wanted;
}

}  // namespace keyer
