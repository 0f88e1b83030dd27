// Quor Alpha then Quor Vantor, both through plugMain in one context as a host chains them, on a
// real photo with people: the Cut Out's alpha reaches Quor Vantor, whose Scope "Person" with the
// default Mask Source ("Alpha (QuorAlpha)") then takes the people for its performer. Its output
// keeps the people in alpha and the background out, and Studio 3D's relief follows the people's
// outline (against the same photo opaque, where the whole frame is the performer, and against
// Scope "Full Frame", which ignores the key).
#include <cmath>
#include <string>
#include <vector>

#include "testhost/png_io.h"
#include "tests/gl/gl_fixture.h"

namespace {

using qvtest::PluginTest;

constexpr int kFrames = 30;

struct Point {
    int x, y;  // photo pixels from the top left
};

class AlphaThenVantor : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        std::string error;
        ASSERT_TRUE(vantorHost_.Load(QV_VANTOR_PATH, &error)) << error;
    }
    void TearDown() override {
        EXPECT_TRUE(vantorHost_.Violations().empty()) << vantorHost_.ViolationReport();
        PluginTest::TearDown();
    }
    // Quor Vantor's last frame of kFrames frames of `picture`, Scope "Person", other controls
    // at their defaults.
    std::vector<float> VantorOn(const qvhost::Image& picture, const char* scope = "Person", float studio = 0.0f) {
        std::string error;
        auto vantor = vantorHost_.Instantiate(picture.width, picture.height, &error);
        EXPECT_NE(vantor, nullptr) << error;
        if (!vantor)
            return {};
        EXPECT_TRUE(vantor->SetParameter("Scope", std::string(scope)));
        EXPECT_TRUE(vantor->SetParameter("Studio 3D", studio));
        EXPECT_TRUE(vantor->SetParameter("Volume 3D", studio));
        auto input = qvhost::InputTexture::Create(picture);
        auto target = qvhost::HostFramebuffer::Create(picture.width, picture.height);
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_TRUE(vantor->SetTime(frame / 30.0));
            EXPECT_TRUE(vantor->ProcessFrame(input, target));
        }
        return target.ReadFloat();
    }

    qvhost::PluginHost vantorHost_;
};

const float* PixelAt(const std::vector<float>& rgba, int width, int height, Point p) {
    return &rgba[(static_cast<size_t>(height - 1 - p.y) * width + p.x) * 4];
}

// Mean colour difference of two of Quor Vantor's frames on the keyed people (key above 0.95):
// within 10 pixels of the background (key below 0.05), and further inside.
struct RimDifference {
    double nearOutline = 0.0;
    double inside = 0.0;
};

RimDifference DifferenceOnThePeople(const std::vector<float>& a, const std::vector<float>& b,
                                    const std::vector<float>& key, int w, int h) {
    constexpr int kReach = 10;
    double near = 0.0, inside = 0.0;
    int nearCount = 0, insideCount = 0;
    auto keyAt = [&](int x, int y) { return key[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
    for (int y = kReach; y < h - kReach; ++y)
        for (int x = kReach; x < w - kReach; ++x) {
            if (keyAt(x, y) < 0.95f)
                continue;
            bool nearBackground = false;
            for (int dy = -kReach; dy <= kReach && !nearBackground; dy += 5)
                for (int dx = -kReach; dx <= kReach && !nearBackground; dx += 5)
                    nearBackground = keyAt(x + dx, y + dy) < 0.05f;
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            const double diff =
                (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2])) / 3.0;
            (nearBackground ? near : inside) += diff;
            ++(nearBackground ? nearCount : insideCount);
        }
    RimDifference result;
    result.nearOutline = nearCount > 0 ? near / nearCount : 0.0;
    result.inside = insideCount > 0 ? inside / insideCount : 0.0;
    return result;
}

TEST_F(AlphaThenVantor, QuorVantorsPersonFollowsThePeopleQuorAlphaKeyed) {
    qvhost::Image photo;
    std::string error;
    ASSERT_TRUE(qvtesthost::ReadPng("/usr/share/doc/opencv-doc/examples/data/basketball1.png", &photo, &error))
        << error << " (opencv-doc)";
    const int w = photo.width, h = photo.height;

    // Quor Alpha's Cut Out, settled, as the next effect in the chain receives it.
    auto alpha = Instantiate(w, h);
    ASSERT_NE(alpha, nullptr);
    auto alphaInput = qvhost::InputTexture::Create(photo);
    auto cutOut = qvhost::HostFramebuffer::Create(w, h);
    for (int frame = 0; frame < kFrames; ++frame)
        ASSERT_TRUE(alpha->ProcessFrame(alphaInput, cutOut));
    const qvhost::Image keyed = cutOut.ReadImage();
    const std::vector<float> key = cutOut.ReadFloat();

    const std::vector<float> chained = VantorOn(keyed);
    qvhost::Image opaque = photo;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            opaque.At(x, y)[3] = 255;
    const std::vector<float> whole = VantorOn(opaque);
    ASSERT_EQ(chained.size(), key.size());
    ASSERT_EQ(whole.size(), key.size());

    // The two people (chest, legs) and the wall and door behind them.
    for (const Point p : {Point{100, 200}, Point{110, 420}, Point{560, 340}}) {
        EXPECT_GT(PixelAt(key, w, h, p)[3], 0.9f) << "Quor Alpha: person at " << p.x << "," << p.y;
        EXPECT_GT(PixelAt(chained, w, h, p)[3], 0.9f) << "Quor Vantor: person at " << p.x << "," << p.y;
    }
    for (const Point p : {Point{340, 200}, Point{400, 60}}) {
        EXPECT_LT(PixelAt(key, w, h, p)[3], 0.1f) << "Quor Alpha: background at " << p.x << "," << p.y;
        EXPECT_LT(PixelAt(chained, w, h, p)[3], 0.1f) << "Quor Vantor: background at " << p.x << "," << p.y;
    }

    // Over the regions: Quor Vantor's alpha follows the key; with its other controls at their
    // defaults its colours on the people are near what it makes of the opaque photo.
    double peopleAlpha = 0.0, backgroundAlpha = 0.0, peopleDiff = 0.0;
    int people = 0, background = 0;
    for (size_t i = 0; i < key.size(); i += 4) {
        if (key[i + 3] > 0.95f) {
            ++people;
            peopleAlpha += chained[i + 3];
            for (int c = 0; c < 3; ++c)
                peopleDiff += std::abs(chained[i + c] - whole[i + c]);
        } else if (key[i + 3] < 0.05f) {
            ++background;
            backgroundAlpha += chained[i + 3];
        }
    }
    ASSERT_GT(people, w * h / 20) << "Quor Alpha keyed too little of the two people";
    ASSERT_GT(background, w * h / 3);
    peopleAlpha /= people;
    backgroundAlpha /= background;
    peopleDiff /= 3.0 * people;
    std::printf("people %d px, alpha %.3f, colour difference to the opaque photo %.3f; background %d px, alpha %.3f\n",
                people, peopleAlpha, peopleDiff, background, backgroundAlpha);
    EXPECT_GT(peopleAlpha, 0.95);
    EXPECT_LT(backgroundAlpha, 0.02);
    EXPECT_LT(peopleDiff, 0.03);

    // Studio 3D's relief follows the performer's outline with Scope "Person": on the people
    // near their outline, the keyed photo's picture differs from the opaque photo's (whose
    // performer is the whole frame) far more than with Scope "Full Frame", which ignores the key.
    const RimDifference person = DifferenceOnThePeople(VantorOn(keyed, "Person", 1.0f), VantorOn(opaque, "Person", 1.0f), key, w, h);
    const RimDifference fullFrame =
        DifferenceOnThePeople(VantorOn(keyed, "Full Frame", 1.0f), VantorOn(opaque, "Full Frame", 1.0f), key, w, h);
    std::printf("Studio 3D, keyed against opaque, near the outline / inside: Person %.4f / %.4f, Full Frame %.4f / %.4f\n",
                person.nearOutline, person.inside, fullFrame.nearOutline, fullFrame.inside);
    EXPECT_GT(person.nearOutline, 0.08);
    EXPECT_GT(person.nearOutline, 3.0 * fullFrame.nearOutline);
    EXPECT_GT(person.nearOutline, 2.0 * person.inside);
}
}  // namespace
