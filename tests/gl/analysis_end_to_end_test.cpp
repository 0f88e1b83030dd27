// The scene analysis seen from a host: the animated performer through plugMain. Motion reveal
// shows the source where nothing moves and the effect around a moving limb; inertia changes the
// picture while the body moves and not once it has long stopped; the person scope shapes the
// Volume 3D relief at the silhouette; no GL object outlives the instances.
#include <cmath>
#include <cstdlib>

#include "testhost/animated_sample.h"
#include "testhost/sample_picture.h"
#include "tests/gl/gl_fixture.h"

namespace {

constexpr int kW = 160, kH = 90;

class AnalysisEndToEnd : public qvtest::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        objectsBefore_ = qvtest::LiveGLObjects();
        target_ = qvhost::HostFramebuffer::Create(kW, kH);
    }
    void TearDown() override {
        target_.Destroy();
        EXPECT_EQ(qvtest::LiveGLObjects(), objectsBefore_) << "GL objects left behind";
        PluginTest::TearDown();
    }

    std::unique_ptr<qvhost::PluginInstance> Make(std::initializer_list<std::pair<const char*, const char*>> options) {
        auto instance = Instantiate(kW, kH);
        if (!instance)
            return nullptr;
        std::string error;
        EXPECT_TRUE(instance->SetParameter("Grain", 0.0f));
        for (const auto& [name, value] : options)
            EXPECT_TRUE(instance->SetParameterFromText(name, value, &error)) << error;
        return instance;
    }
    // Frame n of the animated sample at `fps`, with the host clock at n / fps; returns the output.
    qvhost::Image Frame(qvhost::PluginInstance& instance, int n, double fps) {
        const qvhost::Image picture = qvtesthost::MakeAnimatedSample(kW, kH, n, fps);
        auto input = qvhost::InputTexture::Create(picture);
        EXPECT_TRUE(instance.SetTime(n / fps));
        EXPECT_TRUE(instance.ProcessFrame(input, target_));
        return target_.ReadImage();
    }
    // The picture a host passed, as the plug-in sees it (premultiplied, bottom-left origin).
    static qvhost::Image Source(int n, double fps) {
        return qvhost::ToGlLayout(qvtesthost::MakeAnimatedSample(kW, kH, n, fps));
    }
    // Largest channel difference at (x, y), bottom-left origin.
    static int Difference(const qvhost::Image& a, const qvhost::Image& b, int x, int y) {
        int most = 0;
        for (int c = 0; c < 4; ++c)
            most = std::max(most, std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])));
        return most;
    }

    qvhost::HostFramebuffer target_;
    int objectsBefore_ = 0;
};

TEST_F(AnalysisEndToEnd, MotionRevealShowsTheSourceWhereNothingMoves) {
    auto instance = Make({{"Motion_Mode", "Motion"}});
    ASSERT_NE(instance, nullptr);
    const double fps = 30.0;
    // From 3 s the performer stands still: after the trail has faded the output is the source.
    const int still = int(qvtesthost::kAnimatedSampleStillFrom * fps);
    qvhost::Image out;
    for (int n = still; n < still + 8; ++n)
        out = Frame(*instance, n, fps);
    const qvhost::Image source = Source(still + 7, fps);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            worst = std::max(worst, Difference(out, source, x, y));
    EXPECT_LE(worst, 3) << "the stabilised copy is quantised to 8 bits at the soft edge";
}

TEST_F(AnalysisEndToEnd, AMovingArmRevealsTheEffectAroundItOnly) {
    auto instance = Make({{"Motion_Mode", "Motion"}});
    ASSERT_NE(instance, nullptr);
    const double fps = 30.0;
    // Walk until 2 s, then only the raised arm swings; look at 2.6 s.
    const int look = int(2.6 * fps);
    qvhost::Image out;
    for (int n = 0; n <= look; ++n)
        out = Frame(*instance, n, fps);
    const qvhost::Image source = Source(look, fps);
    int armChanged = 0, legsWorst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int topDown = kH - 1 - y;
            const int d = Difference(out, source, x, y);
            if (topDown < 30 && x > kW / 2)  // upper right: the raised, swinging arm
                armChanged += d > 24 ? 1 : 0;
            if (topDown > 50)  // the standing legs
                legsWorst = std::max(legsWorst, d);
        }
    EXPECT_GT(armChanged, 40);
    EXPECT_LE(legsWorst, 4);
}

TEST_F(AnalysisEndToEnd, InertiaMovesThePictureOnlyWhileTheBodyMoves) {
    auto still = Make({{"Inertia", "0"}, {"Blur", "0"}});
    auto lagging = Make({{"Inertia", "2"}, {"Blur", "0"}});
    ASSERT_TRUE(still && lagging);
    const double fps = 15.0;
    int differentWhileWalking = 0;
    qvhost::Image a, b;
    for (int n = 0; n <= int(5.5 * fps); ++n) {
        a = Frame(*still, n, fps);
        b = Frame(*lagging, n, fps);
        if (n == int(1.5 * fps))
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    differentWhileWalking += Difference(a, b, x, y) > 8 ? 1 : 0;
    }
    EXPECT_GT(differentWhileWalking, 30);
    int worstAfterStop = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            worstAfterStop = std::max(worstAfterStop, Difference(a, b, x, y));
    EXPECT_LE(worstAfterStop, 1) << "2.5 s after the performer stopped";
}

TEST_F(AnalysisEndToEnd, PersonScopeShapesTheReliefAtTheSilhouette) {
    const qvhost::Image picture = qvtesthost::MakeSamplePicture(kW, kH);
    const qvhost::Image source = qvhost::ToGlLayout(picture);
    qvhost::Image out[2];
    const char* scopes[2] = {"Full Frame", "Person"};
    for (int i = 0; i < 2; ++i) {
        auto instance = Make({{"Scope", scopes[i]}, {"Volume_3D", "1"}});
        ASSERT_NE(instance, nullptr);
        auto input = qvhost::InputTexture::Create(picture);
        for (int n = 0; n < 3; ++n)
            ASSERT_TRUE(instance->ProcessFrame(input, target_));
        out[i] = target_.ReadImage();
    }
    // Near the silhouette: some pixel within 4 px has the opposite coverage.
    auto nearEdge = [&](int x, int y) {
        const bool inside = source.At(x, y)[3] > 127;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int sx = std::clamp(x + dx, 0, kW - 1), sy = std::clamp(y + dy, 0, kH - 1);
                if ((source.At(sx, sy)[3] > 127) != inside)
                    return true;
            }
        return false;
    };
    int nearChanged = 0, farChanged = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Difference(out[0], out[1], x, y) > 12)
                (nearEdge(x, y) ? nearChanged : farChanged)++;
    EXPECT_GT(nearChanged, 100);
    EXPECT_LT(farChanged, nearChanged / 2);
}

}  // namespace
