// Where the person network looks, frame after frame: square tiles over the whole picture while
// nobody is found, a square crop around the people found (with a margin) once someone is, and
// a search tile between follow frames so that someone who walks in is found. Pure arithmetic on
// the CPU; the GL side only runs the view chosen here.
#pragma once

#include <cstddef>

namespace keyer {

// A region of the picture in uv (origin bottom left); it may reach outside [0, 1].
struct CropRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// The bounding box of what the key holds, in picture uv, as read back from the GPU.
struct PersonBox {
    bool found = false;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};

enum class Framing { Follow = 0, WholePicture = 1 };

// Square tiles (square in pixels) of the picture's full shorter side, spread evenly from one end
// to the other and overlapping: a 16:9 picture gets two, 21:9 three, a square picture one.
struct TileSet {
    static constexpr size_t kMaxTiles = 3;
    size_t count = 0;
    CropRect tiles[kMaxTiles];
};
TileSet SearchTiles(int width, int height);

// A square crop (in pixels) centred on the box, its side the box's longer side plus `margin`
// of it on each side, and never below `minSideOfShorter` of the picture's shorter side.
CropRect SquareCropAround(const PersonBox& box, int width, int height, float margin, float minSideOfShorter);

// "Whole Picture": the frame undistorted in the model (square 256x256 or landscape 256x144) that
// shows it largest, the rest of the model's input black. Stretching a 4:3 frame over the
// landscape model squeezes people until the network no longer sees them.
struct WholeView {
    bool landscapeModel = true;
    CropRect crop;
};
WholeView WholePictureView(int width, int height);

// What the network runs on in one frame.
enum class ViewKind { Tile, Follow, Whole };
struct ViewChoice {
    ViewKind kind = ViewKind::Tile;
    size_t tile = 0;  // for ViewKind::Tile
    CropRect crop;
};

class Framer {
public:
    // Follow: a search tile every kSearchEvery frames while following (one in three: each of
    // two tiles comes back every six frames, a tenth of a second at 60 frames a second).
    static constexpr int kSearchEvery = 3;
    // Box read-backs in a row that found nobody before the crop is given up.
    static constexpr int kLostAfter = 20;
    static constexpr float kMargin = 0.25f;
    static constexpr float kMinSide = 0.35f;
    // People spread wider than this (a crop around them all, of the picture's shorter side) are
    // seen larger by the search tiles than by one crop: no following then.
    static constexpr float kMaxSide = 1.25f;

    // A new picture size or framing starts the search afresh.
    void Configure(int width, int height, Framing framing);
    // The view of this frame (and the frame counter moves on).
    ViewChoice Next();
    // A box read back from the key. The follow crop moves only when the people leave the part
    // of it within half the margin, or when it grew much larger than they need (hysteresis), so
    // a still picture keeps a still crop.
    void OnBox(const PersonBox& box);

    bool Following() const { return following_; }
    const CropRect& FollowCrop() const { return followCrop_; }
    const TileSet& Tiles() const { return tiles_; }
    const WholeView& Whole() const { return whole_; }
    Framing Mode() const { return framing_; }

private:
    int width_ = 0;
    int height_ = 0;
    Framing framing_ = Framing::Follow;
    TileSet tiles_;
    WholeView whole_;
    bool following_ = false;
    CropRect followCrop_;
    int missing_ = 0;
    unsigned frame_ = 0;
    size_t nextTile_ = 0;
};

}  // namespace keyer
