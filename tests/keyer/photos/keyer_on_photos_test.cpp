// Quor Alpha with the real person network, through the built plug-in, on photos Debian ships:
// a picture with nobody keys almost nothing; full-body people at a few metres and a portrait are
// found where they stand and not on the wall behind them; a still picture's key is still; a
// person who comes into a clip is keyed within a second. These need the network itself (the
// development stand-in keys by brightness and fails them).
#include <cmath>
#include <string>
#include <vector>

#include "testhost/png_io.h"
#include "tests/gl/gl_fixture.h"

namespace {

using qvtest::PluginTest;

const std::string kSkimage = "/usr/lib/python3/dist-packages/skimage/data/";
const std::string kOpenCV = "/usr/share/doc/opencv-doc/examples/data/";
// opencv-doc's JPEG photos as PNGs (prepare_photos.sh, the KeyerPhotoPictures fixture).
const std::string kPrepared = QV_KEYER_PICTURES;

qvhost::Image LoadPhoto(const std::string& path) {
    qvhost::Image image;
    std::string error;
    EXPECT_TRUE(qvtesthost::ReadPng(path, &image, &error)) << error << " (python3-skimage, opencv-doc)";
    return image;
}

// A point of the photo in its own pixels, counted from the top left.
struct Point {
    int x, y;
};

// A rectangle of the photo (pixels from the top left, right and bottom excluded) inside a person,
// of which at least `share` must be keyed.
struct Region {
    const char* name;
    int x0, y0, x1, y1;
    double share;
};

struct PhotoCase {
    const char* name;
    std::string path;
    std::vector<Point> person;     // must be keyed
    std::vector<Point> background; // must not be
    std::vector<Region> regions;   // keyed almost whole
};

void PrintTo(const PhotoCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyerOnPhotos : public PluginTest {
protected:
    // The matte of `frames` frames of `picture`, with the default controls otherwise.
    std::vector<float> Matte(const qvhost::Image& picture, int frames, const char* framing = "Follow") {
        auto instance = Instantiate(picture.width, picture.height);
        EXPECT_NE(instance, nullptr);
        if (!instance)
            return {};
        EXPECT_TRUE(instance->SetParameter("Output", std::string("Matte")));
        EXPECT_TRUE(instance->SetParameter("Framing", std::string(framing)));
        auto input = qvhost::InputTexture::Create(picture);
        auto target = qvhost::HostFramebuffer::Create(picture.width, picture.height);
        for (int frame = 0; frame < frames; ++frame)
            EXPECT_TRUE(instance->ProcessFrame(input, target));
        return target.ReadFloat();
    }
    static float KeyAt(const std::vector<float>& matte, int width, int height, Point p) {
        return matte[(static_cast<size_t>(height - 1 - p.y) * width + p.x) * 4];
    }
};

// Streets and a lawn with nobody in them. Close-ups of things (skimage's coffee cup, the
// motorcycle in its garage) are no such pictures for this network: on a square view of them it
// answers "person" itself (70 % of the cup, 6 % of the motorcycle at over one half, MediaPipe's
// own runtime agreeing), which no keyer on its answers can undo.
TEST_F(KeyerOnPhotos, PicturesWithNobodyKeyAlmostNothing) {
    for (const std::string& path : {kPrepared + "building.png", kPrepared + "road.png", kSkimage + "grass.png"}) {
        SCOPED_TRACE(path);
        const qvhost::Image photo = LoadPhoto(path);
        ASSERT_FALSE(photo.Empty());
        for (const char* framing : {"Follow", "Whole Picture"}) {
            SCOPED_TRACE(framing);
            const auto matte = Matte(photo, 30, framing);
            double keyed = 0.0;
            for (size_t i = 0; i < matte.size(); i += 4)
                keyed += matte[i];
            EXPECT_LT(keyed / (matte.size() / 4), 0.02) << "share of the picture keyed";
        }
    }
}

class KeyerOnPhotoCases : public KeyerOnPhotos, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(KeyerOnPhotoCases, FindsThePeopleWhereTheyStand) {
    const PhotoCase& c = GetParam();
    const qvhost::Image photo = LoadPhoto(c.path);
    ASSERT_FALSE(photo.Empty());
    for (const char* framing : {"Follow", "Whole Picture"}) {
        SCOPED_TRACE(framing);
        const auto matte = Matte(photo, 30, framing);
        for (const Point& p : c.person)
            EXPECT_GT(KeyAt(matte, photo.width, photo.height, p), 0.5f) << "person at " << p.x << "," << p.y;
        for (const Point& p : c.background)
            EXPECT_LT(KeyAt(matte, photo.width, photo.height, p), 0.5f) << "background at " << p.x << "," << p.y;
        for (const Region& r : c.regions) {
            int keyed = 0;
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x)
                    keyed += KeyAt(matte, photo.width, photo.height, Point{x, y}) > 0.5f ? 1 : 0;
            const double share = static_cast<double>(keyed) / ((r.x1 - r.x0) * (r.y1 - r.y0));
            EXPECT_GE(share, r.share) << r.name << " keyed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Photos, KeyerOnPhotoCases,
    ::testing::Values(
        // Two people in a room, the left one full length at a few metres: his torso and his
        // legs (down to the knees' height and below) keyed almost whole.
        PhotoCase{"basketball", kOpenCV + "basketball1.png",
                  {{100, 200}, {90, 300}, {110, 420}, {560, 340}},
                  {{340, 200}, {400, 60}},
                  {{"the left man's torso", 50, 150, 110, 270, 0.97}, {"the left man's legs", 55, 300, 125, 420, 0.9}}},
        // A portrait in a space suit.
        PhotoCase{"astronaut", kSkimage + "astronaut.png", {{224, 110}, {180, 360}}, {{330, 40}, {470, 200}}, {}}),
    [](const ::testing::TestParamInfo<PhotoCase>& c) { return std::string(c.param.name); });

TEST_F(KeyerOnPhotos, StillPictureGivesAStillKey) {
    const qvhost::Image photo = LoadPhoto(kOpenCV + "basketball1.png");
    ASSERT_FALSE(photo.Empty());
    auto instance = Instantiate(photo.width, photo.height);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", std::string("Matte")));
    auto input = qvhost::InputTexture::Create(photo);
    auto target = qvhost::HostFramebuffer::Create(photo.width, photo.height);
    for (int frame = 0; frame < 60; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    const auto settled = target.ReadRGBA8();
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(instance->ProcessFrame(input, target));
        const auto now = target.ReadRGBA8();
        int worst = 0;
        for (size_t i = 0; i < now.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(now[i]) - static_cast<int>(settled[i])));
        EXPECT_LE(worst, 1) << "frame " << frame << " after settling";
    }
}

// The astronaut comes in from the right over a street with nobody in it and stops in the right
// half: keyed within 60 frames (a second at 60 frames a second) of standing there, and not before
// coming in.
TEST_F(KeyerOnPhotos, SomeoneWhoComesInIsKeyedWithinASecond) {
    const qvhost::Image room = LoadPhoto(kPrepared + "building.png");   // 640 x 442
    const qvhost::Image person = LoadPhoto(kSkimage + "astronaut.png");  // 512 x 512
    ASSERT_FALSE(room.Empty());
    ASSERT_FALSE(person.Empty());
    constexpr int kW = 600, kH = 400, kSide = 256;
    auto frameWithPersonAt = [&](int left) {
        qvhost::Image frame(kW, kH, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = room.At(std::min(x, room.width - 1), std::min(y, room.height - 1));
                const int px = x - left, py = y - (kH - kSide);
                if (px >= 0 && px < kSide && py >= 0 && py < kSide)
                    p = person.At(px * person.width / kSide, py * person.height / kSide);
                std::copy(p, p + 4, frame.At(x, y));
                frame.At(x, y)[3] = 255;
            }
        return frame;
    };
    auto instance = Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", std::string("Matte")));
    auto input = qvhost::InputTexture::Create(frameWithPersonAt(kW));
    auto target = qvhost::HostFramebuffer::Create(kW, kH);
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    const int stop = kW - kSide - 20;
    const Point chest{stop + 90, kH - kSide + 180};
    ASSERT_LT(KeyAt(target.ReadFloat(), kW, kH, chest), 0.5f) << "keyed before anybody came in";
    // In over 16 frames, then standing with the face at (left + 112, kH - kSide + 55).
    for (int step = 1; step <= 16; ++step) {
        ASSERT_TRUE(input.Upload(frameWithPersonAt(kW - (kW - stop) * step / 16)));
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    }
    int keyedAfter = -1;
    for (int frame = 0; frame < 60 && keyedAfter < 0; ++frame) {
        ASSERT_TRUE(instance->ProcessFrame(input, target));
        if (KeyAt(target.ReadFloat(), kW, kH, chest) > 0.5f)
            keyedAfter = frame;
    }
    EXPECT_GE(keyedAfter, 0) << "not keyed within 60 frames of standing in the picture";
}

}  // namespace
