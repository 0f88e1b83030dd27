// Where Quor Alpha points the network, seen from the views it asks its mask source for and from
// the key it draws: search tiles in turn while nobody is found (and then nothing keyed), a square
// crop with its margin around the people once found with search tiles between, someone who walks
// in keyed within a second, several people in one crop (or, spread wider than a tile, in the
// tiles); and the key's edges at full resolution on
// the picture's own edges rather than on the coarse mask's blocks.
#include <cmath>

#include "keyer/framing.h"
#include "tests/keyer/alpha_fixture.h"

namespace {

using qvtest::AlphaTest;
using qvtest::PixelAt;
using qvtest::SyntheticScene;

constexpr int kW = 160;
constexpr int kH = 90;

class KeyerFraming : public AlphaTest {
protected:
    void SetUp() override {
        AlphaTest::SetUp();
        input_ = qvhost::InputTexture::Create(qvtest::RampPicture(kW, kH));
        target_ = qvhost::HostFramebuffer::Create(kW, kH);
    }
    void Frames(qvhost::PluginInstance& instance, int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(instance.ProcessFrame(input_, target_));
    }
    float MatteAt(float u, float v) {
        return PixelAt(target_.ReadFloat(), kW, static_cast<int>(u * kW), static_cast<int>(v * kH))[0];
    }
    qvhost::InputTexture input_;
    qvhost::HostFramebuffer target_;
};

bool SameCrop(const segmentation::NetworkCrop& a, const keyer::CropRect& b) {
    return std::fabs(a.u0 - b.u0) < 1e-6f && std::fabs(a.v0 - b.v0) < 1e-6f && std::fabs(a.u1 - b.u1) < 1e-6f &&
           std::fabs(a.v1 - b.v1) < 1e-6f;
}

TEST_F(KeyerFraming, NobodyFoundSearchesTheTilesInTurnAndKeysNothing) {
    SyntheticScene scene;
    auto instance = InstantiateWith(&scene, kW, kH);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
    Frames(*instance, 8);
    const keyer::TileSet tiles = keyer::SearchTiles(kW, kH);
    ASSERT_EQ(scene.views.size(), 8u);
    for (size_t i = 0; i < scene.views.size(); ++i) {
        EXPECT_EQ(scene.views[i].model, segmentation::NetworkModel::Square);
        EXPECT_TRUE(SameCrop(scene.views[i].crop, tiles.tiles[i % tiles.count])) << "frame " << i;
    }
    EXPECT_FALSE(Plugin(*instance)->Keyer().GetFramer().Following());
    const auto pixels = target_.ReadFloat();
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_LT(pixels[i], 1.0f / 255.0f) << "pixel " << i / 4;
}

TEST_F(KeyerFraming, FollowsAFoundPersonWithAMarginAndSearchesBetween) {
    SyntheticScene scene;
    scene.people.push_back({0.3f, 0.5f, 0.06f, 0.3f, 1.0f, true});  // 19 x 54 pixels
    auto instance = InstantiateWith(&scene, kW, kH);
    ASSERT_NE(instance, nullptr);
    Frames(*instance, 30);
    const keyer::Framer& framer = Plugin(*instance)->Keyer().GetFramer();
    ASSERT_TRUE(framer.Following());
    const keyer::CropRect crop = framer.FollowCrop();
    // A square of the person's height and its margin, centred on them.
    EXPECT_NEAR((crop.v1 - crop.v0) * kH, 54.0f * (1.0f + 2.0f * keyer::Framer::kMargin), 3.0f);
    EXPECT_NEAR((crop.u1 - crop.u0) * kW, (crop.v1 - crop.v0) * kH, 0.01f);
    EXPECT_NEAR((crop.u0 + crop.u1) * 0.5f, 0.3f, 0.02f);
    EXPECT_NEAR((crop.v0 + crop.v1) * 0.5f, 0.5f, 0.02f);
    // The last frames: the follow crop, with a search tile every third frame.
    const size_t n = scene.views.size();
    int follow = 0;
    for (size_t i = n - 12; i < n; ++i)
        follow += SameCrop(scene.views[i].crop, crop) ? 1 : 0;
    EXPECT_EQ(follow, 8);
}

TEST_F(KeyerFraming, SomeoneWhoWalksInIsKeyedWithinASecond) {
    SyntheticScene scene;
    scene.people.push_back({0.3f, 0.5f, 0.05f, 0.3f, 1.0f, true});
    auto instance = InstantiateWith(&scene, kW, kH);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
    Frames(*instance, 30);
    const keyer::Framer& framer = Plugin(*instance)->Keyer().GetFramer();
    ASSERT_TRUE(framer.Following());
    EXPECT_LT(MatteAt(0.62f, 0.5f), 0.05f);
    EXPECT_LT(framer.FollowCrop().u1, 0.57f) << "the newcomer must step in outside the crop";
    // Someone steps in beside them, outside the follow crop.
    scene.people.push_back({0.62f, 0.5f, 0.05f, 0.3f, 1.0f, true});
    int keyedAfter = -1;
    for (int frame = 0; frame < 60 && keyedAfter < 0; ++frame) {
        Frames(*instance, 1);
        if (MatteAt(0.62f, 0.5f) > 0.9f)
            keyedAfter = frame;
    }
    EXPECT_GE(keyedAfter, 0) << "not keyed within 60 frames";
    // And soon one crop holds them both.
    Frames(*instance, 20);
    ASSERT_TRUE(framer.Following());
    EXPECT_LT(framer.FollowCrop().u0, 0.25f);
    EXPECT_GT(framer.FollowCrop().u1, 0.67f);
    EXPECT_GT(MatteAt(0.3f, 0.5f), 0.9f);
    EXPECT_GT(MatteAt(0.62f, 0.5f), 0.9f);
    // Spread wider than a tile, they are left to the tiles, and both stay keyed.
    scene.people[1].cx = 0.85f;
    Frames(*instance, 30);
    EXPECT_FALSE(framer.Following());
    EXPECT_GT(MatteAt(0.3f, 0.5f), 0.9f);
    EXPECT_GT(MatteAt(0.85f, 0.5f), 0.9f);
}

// The search tiles' say against each other: where one tile sees a person near its cut edge and
// the other, which sees the same place well inside, sees nobody, the place is not keyed; a plain
// maximum of the views would key it.
TEST_F(KeyerFraming, ViewsNearTheirCutEdgeDoNotOutvoteTheOthers) {
    SyntheticScene scene;
    auto instance = InstantiateWith(&scene, kW, kH);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
    ASSERT_TRUE(instance->SetParameter("Steadiness", 0.0f));
    // A mask source that answers only for the left tile: a false find at the tile's right edge.
    const keyer::TileSet tiles = keyer::SearchTiles(kW, kH);
    ASSERT_EQ(tiles.count, 2u);
    const float u = tiles.tiles[0].u1 - 0.02f;  // deep in the right tile, at the left tile's cut edge
    scene.people.push_back({u, 0.5f, 0.015f, 0.1f, 1.0f, true});
    // Both tiles run; the right one is told to see nobody by running it with the person away.
    for (int frame = 0; frame < 6; ++frame) {
        const bool leftTileNext = scene.views.size() % 2 == 0;
        scene.people[0].probability = leftTileNext ? 1.0f : 0.0f;
        Frames(*instance, 1);
    }
    EXPECT_LT(MatteAt(u, 0.5f), 0.1f);
}

// Edges at full resolution: a bright disc on a dark picture, the mask the same disc seen in
// blocks of 6 pixels (about what the network's 256 texels give over a tile, at
// the scale of this picture). The key must follow the disc's round outline, not the blocks.
TEST_F(KeyerFraming, EdgesFollowThePictureNotTheCoarseMask) {
    constexpr int kEW = 320, kEH = 180;
    const float cx = 0.5f, cy = 0.5f, radius = 50.0f;  // pixels
    qvhost::Image picture(kEW, kEH, qvhost::Alpha::Straight, qvhost::Origin::BottomLeft);
    auto insideDisc = [&](float x, float y) {
        return std::hypot(x - cx * kEW, y - cy * kEH) <= radius;
    };
    for (int y = 0; y < kEH; ++y)
        for (int x = 0; x < kEW; ++x) {
            uint8_t* p = picture.At(x, y);
            const uint8_t v = insideDisc(x + 0.5f, y + 0.5f) ? 220 : 30;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    SyntheticScene scene;
    scene.people.push_back({cx, cy, radius / kEW, radius / kEH, 1.0f, false});
    const float block = 6.0f;
    scene.blockU = block / kEW;
    auto instance = InstantiateWith(&scene, kEW, kEH);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
    ASSERT_TRUE(instance->SetParameter("Framing", "Whole Picture"));
    auto input = qvhost::InputTexture::Create(picture);
    auto target = qvhost::HostFramebuffer::Create(kEW, kEH);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    const auto key = target.ReadFloat();
    int keyWrong = 0, maskWrong = 0;
    for (int y = 0; y < kEH; ++y)
        for (int x = 0; x < kEW; ++x) {
            const bool truth = insideDisc(x + 0.5f, y + 0.5f);
            const float bx = (std::floor((x + 0.5f) / block) + 0.5f) * block;
            const float by = (std::floor((y + 0.5f) / block) + 0.5f) * block;
            maskWrong += insideDisc(bx, by) != truth ? 1 : 0;
            keyWrong += (PixelAt(key, kEW, x, y)[0] > 0.5f) != truth ? 1 : 0;
        }
    ASSERT_GT(maskWrong, 300);
    EXPECT_LT(keyWrong, maskWrong / 3) << "the key's wrong pixels against the blocky mask's " << maskWrong;
    // On average within about half a pixel of the outline.
    EXPECT_LT(keyWrong, static_cast<int>(0.6f * 2.0f * 3.14159f * radius));
}

}  // namespace
