// The keyer's framing arithmetic: search tiles cover every picture shape undistorted and overlap,
// the follow crop is a square around the people with its margin, holds still while they stay
// inside it and follows when they leave, and the schedule interleaves search tiles with the
// follow crop often enough to find someone who walks in within a second.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "keyer/framing.h"
#include "keyer/keyer_settings.h"
#include "keyer/person_box_reader.h"

namespace {

using keyer::CropRect;
using keyer::Framer;
using keyer::Framing;
using keyer::PersonBox;
using keyer::ViewKind;

struct TileCase {
    int width, height;
    size_t tiles;
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class SearchTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(SearchTiles, CoverThePictureInOverlappingSquares) {
    const TileCase c = GetParam();
    const keyer::TileSet set = keyer::SearchTiles(c.width, c.height);
    ASSERT_EQ(set.count, c.tiles);
    // Every tile is square in pixels and lies within the picture.
    for (size_t i = 0; i < set.count; ++i) {
        const CropRect& t = set.tiles[i];
        EXPECT_NEAR((t.u1 - t.u0) * c.width, (t.v1 - t.v0) * c.height, 1e-3 * c.width) << i;
        EXPECT_GE(t.u0, -1e-6f);
        EXPECT_GE(t.v0, -1e-6f);
        EXPECT_LE(t.u1, 1.0f + 1e-6f);
        EXPECT_LE(t.v1, 1.0f + 1e-6f);
    }
    // Every pixel column and row is covered, and neighbours overlap.
    const bool landscape = c.width >= c.height;
    const int side = landscape ? c.width : c.height;
    for (int x = 0; x < side; ++x) {
        const float u = (x + 0.5f) / side;
        bool covered = false;
        for (size_t i = 0; i < set.count; ++i) {
            const CropRect& t = set.tiles[i];
            const float lo = landscape ? t.u0 : t.v0, hi = landscape ? t.u1 : t.v1;
            covered = covered || (u >= lo && u <= hi);
        }
        EXPECT_TRUE(covered) << "column " << x;
    }
    for (size_t i = 1; i < set.count; ++i) {
        const float overlap = landscape ? set.tiles[i - 1].u1 - set.tiles[i].u0 : set.tiles[i - 1].v1 - set.tiles[i].v0;
        EXPECT_GT(overlap, 0.0f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SearchTiles,
                         ::testing::Values(TileCase{1920, 1080, 2}, TileCase{1280, 720, 2}, TileCase{640, 480, 2},
                                           TileCase{2560, 1080, 3}, TileCase{512, 512, 1}, TileCase{1080, 1920, 2},
                                           TileCase{1, 1, 1}));

TEST(FollowCrop, IsASquareAroundTheBoxWithItsMargin) {
    const PersonBox box{true, 0.40f, 0.20f, 0.50f, 0.80f};  // 192 x 648 pixels of 1920 x 1080
    const CropRect crop = keyer::SquareCropAround(box, 1920, 1080, 0.25f, 0.35f);
    const float side = 648.0f * 1.5f;
    EXPECT_NEAR((crop.u1 - crop.u0) * 1920, side, 0.5f);
    EXPECT_NEAR((crop.v1 - crop.v0) * 1080, side, 0.5f);
    EXPECT_NEAR((crop.u0 + crop.u1) * 0.5f, 0.45f, 1e-5f);
    EXPECT_NEAR((crop.v0 + crop.v1) * 0.5f, 0.50f, 1e-5f);
    // A tiny box still gets a crop of the smallest side.
    const CropRect small = keyer::SquareCropAround(PersonBox{true, 0.5f, 0.5f, 0.501f, 0.501f}, 1920, 1080, 0.25f, 0.35f);
    EXPECT_NEAR((small.v1 - small.v0) * 1080, 0.35f * 1080, 0.5f);
}

// Frames of the schedule until n views of `kind` were chosen.
std::vector<keyer::ViewChoice> Views(Framer& framer, int frames) {
    std::vector<keyer::ViewChoice> views;
    for (int i = 0; i < frames; ++i)
        views.push_back(framer.Next());
    return views;
}

TEST(Framer, SearchesEveryTileInTurnWhileNobodyIsFound) {
    Framer framer;
    framer.Configure(1920, 1080, Framing::Follow);
    std::vector<size_t> tiles;
    for (const auto& view : Views(framer, 6)) {
        ASSERT_EQ(view.kind, ViewKind::Tile);
        tiles.push_back(view.tile);
    }
    EXPECT_EQ(tiles, (std::vector<size_t>{0, 1, 0, 1, 0, 1}));
}

TEST(Framer, FollowsAFoundPersonAndStillSearchesBetween) {
    Framer framer;
    framer.Configure(1920, 1080, Framing::Follow);
    framer.OnBox(PersonBox{true, 0.40f, 0.20f, 0.50f, 0.80f});
    ASSERT_TRUE(framer.Following());
    int follow = 0;
    std::set<size_t> tilesSeen;
    const auto views = Views(framer, 60);  // one second at 60 frames a second
    for (const auto& view : views) {
        if (view.kind == ViewKind::Follow)
            ++follow;
        else
            tilesSeen.insert(view.tile);
    }
    EXPECT_EQ(follow, 40);
    // Every part of the picture is searched many times a second.
    EXPECT_EQ(tilesSeen.size(), 2u);
    for (size_t i = 0; i + Framer::kSearchEvery < views.size(); ++i) {
        bool tileWithin = false;
        for (int k = 0; k < Framer::kSearchEvery; ++k)
            tileWithin = tileWithin || views[i + k].kind == ViewKind::Tile;
        EXPECT_TRUE(tileWithin) << "frame " << i;
    }
}

TEST(Framer, CropHoldsStillForSmallMovesAndFollowsLargeOnes) {
    Framer framer;
    framer.Configure(1920, 1080, Framing::Follow);
    framer.OnBox(PersonBox{true, 0.40f, 0.20f, 0.50f, 0.80f});
    const CropRect first = framer.FollowCrop();
    // Jitter of a few pixels: the crop does not move at all.
    for (int i = 0; i < 10; ++i) {
        const float d = (i % 2 ? 1.0f : -1.0f) * 0.004f;
        framer.OnBox(PersonBox{true, 0.40f + d, 0.20f - d, 0.50f + d, 0.80f + d});
        EXPECT_EQ(framer.FollowCrop().u0, first.u0);
        EXPECT_EQ(framer.FollowCrop().v1, first.v1);
    }
    // The person walks a fifth of the picture to the right: the crop follows, centred on them.
    framer.OnBox(PersonBox{true, 0.60f, 0.20f, 0.70f, 0.80f});
    EXPECT_NEAR((framer.FollowCrop().u0 + framer.FollowCrop().u1) * 0.5f, 0.65f, 1e-5f);
    // Much smaller than the crop (someone left): the crop shrinks to who is left.
    framer.OnBox(PersonBox{true, 0.60f, 0.40f, 0.65f, 0.60f});
    EXPECT_LT(framer.FollowCrop().v1 - framer.FollowCrop().v0, 0.6f);
}

TEST(Framer, GivesUpTheCropOnlyAfterNobodyWasFoundForAWhile) {
    Framer framer;
    framer.Configure(1280, 720, Framing::Follow);
    framer.OnBox(PersonBox{true, 0.4f, 0.2f, 0.5f, 0.8f});
    for (int i = 0; i < Framer::kLostAfter - 1; ++i)
        framer.OnBox(PersonBox{});
    EXPECT_TRUE(framer.Following());
    framer.OnBox(PersonBox{});
    EXPECT_FALSE(framer.Following());
    // A new size starts the search afresh.
    framer.OnBox(PersonBox{true, 0.4f, 0.2f, 0.5f, 0.8f});
    framer.Configure(640, 480, Framing::Follow);
    EXPECT_FALSE(framer.Following());
}

TEST(Framer, PeopleSpreadWiderThanATileAreLeftToTheTiles) {
    Framer framer;
    framer.Configure(1920, 1080, Framing::Follow);
    // Two people at either side: one crop around both would be 2.6 picture heights.
    framer.OnBox(PersonBox{true, 0.05f, 0.2f, 0.95f, 0.8f});
    EXPECT_FALSE(framer.Following());
    for (const auto& view : Views(framer, 4))
        EXPECT_EQ(view.kind, ViewKind::Tile);
    // Once they stand closer together, one crop holds them.
    framer.OnBox(PersonBox{true, 0.35f, 0.2f, 0.6f, 0.8f});
    EXPECT_TRUE(framer.Following());
    EXPECT_LE((framer.FollowCrop().v1 - framer.FollowCrop().v0), Framer::kMaxSide + 1e-5f);
}

TEST(Framer, WholePictureRunsTheWholeFrameEveryFrame) {
    Framer framer;
    framer.Configure(1920, 1080, Framing::WholePicture);
    framer.OnBox(PersonBox{true, 0.4f, 0.2f, 0.5f, 0.8f});
    EXPECT_FALSE(framer.Following());
    for (const auto& view : Views(framer, 5)) {
        EXPECT_EQ(view.kind, ViewKind::Whole);
        EXPECT_EQ(view.crop.u0, 0.0f);
        EXPECT_EQ(view.crop.u1, 1.0f);
        EXPECT_EQ(view.crop.v0, 0.0f);
        EXPECT_EQ(view.crop.v1, 1.0f);
    }
}

struct WholeCase {
    int width, height;
    bool landscape;
};

void PrintTo(const WholeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class WholePictureView : public ::testing::TestWithParam<WholeCase> {};

// The whole frame goes to the model that shows it largest, undistorted: the crop has the model's
// shape in pixels, holds the picture, and touches it on two sides.
TEST_P(WholePictureView, KeepsThePictureUndistortedInTheModelThatShowsItLargest) {
    const WholeCase c = GetParam();
    const keyer::WholeView view = keyer::WholePictureView(c.width, c.height);
    EXPECT_EQ(view.landscapeModel, c.landscape);
    const CropRect& r = view.crop;
    const double cropW = (r.u1 - r.u0) * c.width, cropH = (r.v1 - r.v0) * c.height;
    EXPECT_NEAR(cropW / cropH, c.landscape ? 256.0 / 144.0 : 1.0, 1e-4);
    EXPECT_LE(r.u0, 0.0f);
    EXPECT_LE(r.v0, 0.0f);
    EXPECT_GE(r.u1, 1.0f);
    EXPECT_GE(r.v1, 1.0f);
    EXPECT_TRUE(r.u0 == 0.0f || r.v0 == 0.0f);
    // Centred.
    EXPECT_NEAR(r.u0 + r.u1, 1.0, 1e-5);
    EXPECT_NEAR(r.v0 + r.v1, 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WholePictureView,
                         ::testing::Values(WholeCase{1920, 1080, true}, WholeCase{2560, 1080, true},
                                           WholeCase{640, 480, false}, WholeCase{1920, 1200, false},
                                           WholeCase{1080, 1920, false}, WholeCase{512, 512, false}));

TEST(PersonBoxDecode, ReadsBoxesAndRefusesNonsense) {
    const float found[4] = {0.25f, 0.1f, 0.5f, 0.2f};
    const PersonBox box = keyer::PersonBoxReader::Decode(found);
    EXPECT_TRUE(box.found);
    EXPECT_FLOAT_EQ(box.u1, 0.5f);
    EXPECT_FLOAT_EQ(box.v1, 0.8f);
    const float nobody[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    EXPECT_FALSE(keyer::PersonBoxReader::Decode(nobody).found);
    const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(keyer::PersonBoxReader::Decode(nan).found);
}

TEST(KeyerSettings, SteadinessAndGrowInTheirUnits) {
    EXPECT_FLOAT_EQ(keyer::KeepShare(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(keyer::KeepShare(1.0f), 0.9f);
    EXPECT_FLOAT_EQ(keyer::KeepShare(5.0f), 0.9f);
    EXPECT_FLOAT_EQ(keyer::KeepShare(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // 20 pixels of a 1080-line picture are 5 texels of a 270-texel key.
    EXPECT_EQ(keyer::GrowRadius(20.0f, 270), 5);
    EXPECT_EQ(keyer::GrowRadius(-20.0f, 270), -5);
    EXPECT_EQ(keyer::GrowRadius(std::numeric_limits<float>::infinity(), 270), 0);
}

}  // namespace
