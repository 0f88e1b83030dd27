// The motion reveal over a long show, through plugMain: once the motion stops, the trail fades
// until the output is the source again, at any decay and frame rate; a reveal switched off and on
// again (Motion_Mode, the Motion slider, with or without the stabiliser running in between)
// shows exactly what a new instance shows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/gl/gl_fixture.h"

namespace {

// A wide, low picture keeps the analysis field at its smallest (480 x 16) and the test fast.
constexpr int kW = 240, kH = 8;
constexpr double kBlockPixelsPerSecond = 120.0;

// Opaque: a colour ramp with a 12 x 6 block of 2-pixel stripes whose left edge is at `left`.
qvhost::Image Scene(int left) {
    qvhost::Image image(kW, kH, qvhost::Alpha::Straight, qvhost::Origin::BottomLeft);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = image.At(x, y);
            const bool block = x >= left && x < left + 12 && y >= 1 && y < 7;
            const uint8_t stripe = ((x - left) / 2) % 2 == 0 ? 240 : 20;
            p[0] = block ? stripe : uint8_t(30 + x / 2);
            p[1] = block ? stripe : uint8_t(60 + 8 * y);
            p[2] = block ? stripe : 90;
            p[3] = 255;
        }
    return image;
}

// The block's place at host time t: it moves during the first second, then stands.
int BlockAt(double t) {
    return 10 + int(kBlockPixelsPerSecond * std::min(t, 1.0));
}

class RevealOverTime : public qvtest::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        target_ = qvhost::HostFramebuffer::Create(kW, kH);
    }
    void TearDown() override {
        input_.Destroy();
        target_.Destroy();
        PluginTest::TearDown();
    }

    std::unique_ptr<qvhost::PluginInstance> Make(const std::vector<std::pair<std::string, std::string>>& settings) {
        auto instance = Instantiate(kW, kH);
        if (!instance)
            return nullptr;
        EXPECT_TRUE(instance->SetParameter("Grain", 0.0f));
        Set(*instance, settings);
        return instance;
    }
    static void Set(qvhost::PluginInstance& instance, const std::vector<std::pair<std::string, std::string>>& settings) {
        std::string error;
        for (const auto& [name, value] : settings)
            EXPECT_TRUE(instance.SetParameterFromText(name, value, &error)) << error;
    }
    // Frame n at `fps` (host clock n / fps); returns the output.
    qvhost::Image Frame(qvhost::PluginInstance& instance, int n, double fps) {
        Play(instance, n, n, fps);
        return target_.ReadImage();
    }
    // Frames first..last at `fps`, nothing read back.
    void Play(qvhost::PluginInstance& instance, int first, int last, double fps) {
        for (int n = first; n <= last; ++n) {
            if (!input_.Valid())
                input_ = qvhost::InputTexture::Create(Scene(BlockAt(n / fps)));
            else
                EXPECT_TRUE(input_.Upload(Scene(BlockAt(n / fps))));
            EXPECT_TRUE(instance.SetTime(n / fps));
            EXPECT_TRUE(instance.ProcessFrame(input_, target_));
        }
    }
    // Pixels whose channels differ by more than `tolerance`.
    static int PixelsApart(const qvhost::Image& a, const qvhost::Image& b, int tolerance) {
        int count = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int most = 0;
                for (int c = 0; c < 4; ++c)
                    most = std::max(most, std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])));
                count += most > tolerance ? 1 : 0;
            }
        return count;
    }

    qvhost::HostFramebuffer target_;
    qvhost::InputTexture input_;
};

TEST_F(RevealOverTime, TrailFadesToTheSourceAtAnyDecayAndFrameRate) {
    struct Case {
        const char* decay;
        double fps;
    };
    const Case cases[] = {{"0.99", 60.0}, {"0.99", 144.0}, {"0.92", 60.0}, {"0.92", 144.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Motion_Decay " << c.decay << " at " << c.fps << " fps");
        auto instance = Make({{"Motion_Mode", "Motion"}, {"Motion", "1"}, {"Motion_Decay", c.decay}});
        ASSERT_NE(instance, nullptr);
        // The block moves for one second; the first still frame still sees its last step.
        const int firstStill = int(std::ceil(c.fps)) + 1;
        Play(*instance, 0, firstStill - 1, c.fps);
        qvhost::Image out = Frame(*instance, firstStill, c.fps);
        const qvhost::Image source = qvhost::ToGlLayout(Scene(BlockAt(1.0)));
        EXPECT_GT(PixelsApart(out, source, 24), 60) << "the moving block reveals the effect";
        // From there the trail falls by the decay per 1/60 s: below the wrapper's 0.02 after
        // ln 0.02 / ln d sixtieths of a second (6.5 s at 0.99, 0.78 s at 0.92).
        const double fadeSeconds = std::log(0.02) / std::log(std::stod(c.decay)) / 60.0;
        const int lastFrame = firstStill + int(std::ceil(fadeSeconds * c.fps)) + 1;
        Play(*instance, firstStill + 1, lastFrame - 1, c.fps);
        out = Frame(*instance, lastFrame, c.fps);
        EXPECT_EQ(PixelsApart(out, source, 4), 0) << fadeSeconds << " s after the motion stopped";
    }
}

TEST_F(RevealOverTime, ARevealSwitchedBackOnShowsWhatANewInstanceShows) {
    using Settings = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* restart;
        Settings scope, off, on;
    };
    const Case cases[] = {
        {"Motion_Mode off and on", {{"Scope", "Full Frame"}}, {{"Motion_Mode", "No Motion"}}, {{"Motion_Mode", "Motion"}}},
        {"Motion through 0", {{"Scope", "Full Frame"}}, {{"Motion", "0"}}, {{"Motion", "1"}}},
        {"Motion_Mode with the stabiliser running on", {{"Scope", "Person"}}, {{"Motion_Mode", "No Motion"}},
         {{"Motion_Mode", "Motion"}}},
    };
    const double fps = 30.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restart);
        Settings revealOn = c.scope;
        revealOn.insert(revealOn.end(), {{"Motion_Mode", "Motion"}, {"Motion", "1"}});
        auto instance = Make(revealOn);
        ASSERT_NE(instance, nullptr);
        // One second of motion leaves a full trail, then one second with the reveal off.
        const int second = int(fps);
        Play(*instance, 0, second - 1, fps);
        Set(*instance, c.off);
        Play(*instance, second, 2 * second - 1, fps);
        Set(*instance, c.on);
        auto fresh = Make(revealOn);
        ASSERT_NE(fresh, nullptr);
        for (int k = 0; k < 3; ++k) {
            const qvhost::Image restarted = Frame(*instance, 2 * second + k, fps);
            const qvhost::Image expected = Frame(*fresh, 2 * second + k, fps);
            EXPECT_EQ(PixelsApart(restarted, expected, 1), 0) << "frame " << k << " after the switch";
        }
    }
}

}  // namespace
