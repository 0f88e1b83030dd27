// Body physics on real motion: a textured square moving at a known speed gets a body velocity of
// the right sign and size; the spring lags, overshoots after the motion stops and settles; the
// displacement never leaves its clamp; Inertia 0 lets it decay to nothing; the low-pass of the
// displacement matches the wrapper's nine taps.
#include <cmath>
#include <memory>

#include "analysis/analysis_controls.h"
#include "analysis/body_physics.h"
#include "analysis/mask_field.h"
#include "tests/gl/analysis_support.h"

namespace {

using qvtest::FloatPicture;
using qvtest::Rgba;

constexpr int kFieldW = 480;
constexpr int kFieldH = 48;
constexpr double kFps = 60.0;

// An opaque square of 40 x 28 field texels with a luminance texture, over transparency, its left
// edge at `left` field texels (fractional positions are drawn with coverage).
FloatPicture TexturedSquare(double left) {
    return FloatPicture::Make(2 * kFieldW, 2 * kFieldH, [&](int x, int y) -> Rgba {
        const double fx = (x + 0.5) / 2.0, fy = (y + 0.5) / 2.0;
        const double cover = std::clamp(std::min(fx - left, left + 40.0 - fx) * 2.0 + 0.5, 0.0, 1.0) *
                             std::clamp(std::min(fy - 10.0, 38.0 - fy) * 2.0 + 0.5, 0.0, 1.0);
        const double u = fx - left;  // texture moves with the square
        const double grey = 0.5 + 0.3 * std::sin(u * 0.9) * std::cos(fy * 0.7);
        return {float(grey * cover), float(grey * cover), float(grey * cover), float(cover)};
    });
}

class BodyPhysics : public qvtest::AnalysisPassTest {
protected:
    void SetUp() override {
        AnalysisPassTest::SetUp();
        ASSERT_TRUE(fields_.Ensure(kFieldW, kFieldH, false, true, Viewport{}));
        input_ = std::make_unique<qvtest::FloatTexture>(TexturedSquare(100.0));
    }
    void TearDown() override {
        input_.reset();
        AnalysisPassTest::TearDown();
    }
    // One analysis frame at 60 frames per second with the square at `left`.
    void Step(double left, float inertia) {
        input_->Upload(TexturedSquare(left));
        const AnalysisFrame frame = Frame(input_->Name(), kFieldW, kFieldH);
        RunMaskFieldPasses(programs_, fields_, frame, {0.0f, 0.12f, 1.0f});
        fields_.AdvanceClock(time_);
        time_ += 1.0 / kFps;
        RunPhysicsPasses(programs_, fields_, frame, inertia);
    }
    FloatPicture State() const { return qvtest::ReadTarget(fields_.CurrentPhysics()); }
    static float MaxAbsDisplacement(const FloatPicture& state) {
        float most = 0;
        for (int y = 0; y < state.height; ++y)
            for (int x = 0; x < state.width; ++x)
                most = std::fmax(most, std::fmax(std::fabs(state.At(x, y)[2]), std::fabs(state.At(x, y)[3])));
        return most;
    }

    std::unique_ptr<qvtest::FloatTexture> input_;
    double time_ = 5.0;
};

TEST_F(BodyPhysics, MovingSquareGetsItsVelocityInside) {
    const double texelsPerFrame = 0.75;
    const float expected = float(texelsPerFrame / kFieldW * kFps);  // uv per second along x
    double left = 100.0;
    float firstSwing = 0.0f;  // the displacement when it first becomes noticeable
    for (int frame = 0; frame < 40; ++frame, left += texelsPerFrame) {
        Step(left, 1.0f);
        const float d = State().At(int(left) + 20, 24)[2];
        if (firstSwing == 0.0f && std::fabs(d) > 0.001f)
            firstSwing = d;
    }
    ExpectHostState("the physics passes");
    const FloatPicture state = State();
    EXPECT_TRUE(qvtest::AllFinite(state));
    // Inside the square, away from its edges.
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 18; y <= 30; ++y)
        for (int x = int(left) + 8; x <= int(left) + 32; ++x) {
            sumX += state.At(x, y)[0];
            sumY += state.At(x, y)[1];
            ++count;
        }
    const double vx = sumX / count, vy = sumY / count;
    EXPECT_NEAR(vx, expected, 0.2 * expected) << "expected " << expected << " uv/s";
    EXPECT_LT(std::fabs(vy), 0.2 * expected);
    // Speeding up to the right from rest first pushes the spring back, against the motion.
    EXPECT_LT(firstSwing, 0.0f);
}

TEST_F(BodyPhysics, SpringOvershootsAfterTheMotionStopsAndSettles) {
    double left = 100.0;
    for (int frame = 0; frame < 40; ++frame, left += 1.0)
        Step(left, 2.0f);
    // Follow one texel inside the stopped square.
    const int x = int(left) + 20, y = 24;
    float lowest = 0, highest = 0, largest = 0;
    for (int frame = 0; frame < 2 * int(kFps); ++frame) {
        Step(left, 2.0f);
        const FloatPicture state = State();
        const float d = state.At(x, y)[2];
        lowest = std::fmin(lowest, d);
        highest = std::fmax(highest, d);
        largest = std::fmax(largest, MaxAbsDisplacement(state));
    }
    // Stopping decelerates the body: the spring swings forwards, then back past rest.
    EXPECT_GT(highest, 0.002f);
    EXPECT_LT(lowest, -0.0005f);
    EXPECT_LE(largest, 0.08f + 1e-4f) << "the displacement is clamped to 0.08 uv per axis";
    EXPECT_LT(MaxAbsDisplacement(State()), 0.001f) << "settled a few seconds after the stop";
}

TEST_F(BodyPhysics, DisplacementStaysWithinItsClampUnderViolentMotion) {
    double left = 100.0;
    float largest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        left += (frame / 6) % 2 == 0 ? 6.0 : -6.0;  // shaking hard
        Step(left, 2.0f);
        largest = std::fmax(largest, MaxAbsDisplacement(State()));
    }
    EXPECT_GT(largest, 0.0f);
    EXPECT_LE(largest, 0.08f + 1e-4f);
}

TEST_F(BodyPhysics, InertiaZeroLetsTheDisplacementDecayToNothing) {
    double left = 100.0;
    for (int frame = 0; frame < 30; ++frame, left += 1.0)
        Step(left, 2.0f);
    ASSERT_GT(MaxAbsDisplacement(State()), 0.002f);
    for (int frame = 0; frame < 2 * int(kFps); ++frame, left += 1.0)
        Step(left, 0.0f);  // still moving, but nothing pushes the spring any more
    EXPECT_LT(MaxAbsDisplacement(State()), 1e-3f);
}

TEST_F(BodyPhysics, LowPassMatchesTheNineTapFilter) {
    // A displacement ramp in the state; the low-pass must match the CPU filter with clamped taps.
    FloatPicture state = FloatPicture::Make(kFieldW, kFieldH, [](int x, int y) -> Rgba {
        return {0, 0, 0.05f * std::sin(x * 0.05f), 0.03f * std::cos(y * 0.2f)};
    });
    qvtest::FillTarget(fields_.CurrentPhysics(), state);
    const float aspYX = 9.0f / 16.0f;
    RunInertiaLowPass(programs_.inertia, fields_, Frame(0, kFieldW, kFieldH), aspYX);
    const FloatPicture low = qvtest::ReadTarget(fields_.inertiaTarget);
    auto sample = [&](double u, double v, int channel) {  // bilinear with clamp to edge
        const double fx = std::clamp(u, 0.0, 1.0) * kFieldW - 0.5, fy = std::clamp(v, 0.0, 1.0) * kFieldH - 0.5;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double tx = fx - x0, ty = fy - y0;
        auto at = [&](int x, int y) {
            return state.At(std::clamp(x, 0, kFieldW - 1), std::clamp(y, 0, kFieldH - 1))[channel];
        };
        return (1 - ty) * ((1 - tx) * at(x0, y0) + tx * at(x0 + 1, y0)) +
               ty * ((1 - tx) * at(x0, y0 + 1) + tx * at(x0 + 1, y0 + 1));
    };
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {100, 20}, {240, 24}, {479, 47}}) {
        const double u = (x + 0.5) / kFieldW, v = (y + 0.5) / kFieldH;
        double sum[2] = {0, 0}, weight = 0;
        for (int k = 0; k < 9; ++k) {
            const double an = 2.39996 * k, rr = k == 0 ? 0.0 : 0.04 * std::sqrt(k / 8.0);
            const double w = k == 0 ? 2.0 : 1.0;
            for (int c = 0; c < 2; ++c)
                sum[c] += w * sample(u + std::cos(an) * rr * aspYX, v + std::sin(an) * rr, 2 + c);
            weight += w;
        }
        EXPECT_NEAR(low.At(x, y)[0], sum[0] / weight, 2e-4) << x << "," << y;
        EXPECT_NEAR(low.At(x, y)[1], sum[1] / weight, 2e-4) << x << "," << y;
        EXPECT_EQ(low.At(x, y)[3], 1.0f);
    }
}

}  // namespace
