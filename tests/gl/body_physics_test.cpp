// Body physics on real motion: a textured square moving at a known speed gets a body velocity of
// the right sign and size; the spring lags, overshoots after the motion stops and settles; the
// displacement never leaves its clamp; Inertia 0 lets it decay to nothing; one step of the physics
// equals a direct evaluation of its formula at every texel, the field border included; the
// low-pass of the displacement matches the wrapper's nine taps.
#include <algorithm>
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

// Channel `channel` of `picture` sampled bilinearly at uv with clamp to edge, as the GPU samples.
double Bilinear(const FloatPicture& picture, double u, double v, int channel) {
    const double fx = std::clamp(u, 0.0, 1.0) * picture.width - 0.5;
    const double fy = std::clamp(v, 0.0, 1.0) * picture.height - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        return double(picture.At(std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1))[channel]);
    };
    return (1 - ty) * ((1 - tx) * at(x0, y0) + tx * at(x0 + 1, y0)) + ty * ((1 - tx) * at(x0, y0 + 1) + tx * at(x0 + 1, y0 + 1));
}

double SmoothstepD(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// One step of the body physics at texel (x, y), evaluated directly from its formula: every
// signal sample, and each of the two samples of every difference, is clamped to the field on
// its own. field: fieldTex; phys, physV: the previous state (physTex, physVTex).
struct PhysicsStep {
    double vel[2], displacement[2], springVel[2];
    double flow[2];  // the trusted Lucas-Kanade velocity that enters vel
};
PhysicsStep ReferenceStep(const FloatPicture& field, const FloatPicture& phys, const FloatPicture& physV, int x,
                          int y, double dt, double inertia) {
    const double ex = 1.0 / field.width, ey = 1.0 / field.height;
    const double u = (x + 0.5) * ex, v = (y + 0.5) * ey;
    auto sig = [&](double su, double sv) {
        return 0.75 * Bilinear(field, su, sv, 1) + 0.25 * Bilinear(field, su, sv, 3);
    };
    double Sxx = 0, Sxy = 0, Syy = 0, Sxt = 0, Syt = 0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const double qu = u + i * ex * 1.5, qv = v + j * ey * 1.5;
            const double gx = (sig(qu + ex, qv) - sig(qu - ex, qv)) / (2 * ex);
            const double gy = (sig(qu, qv + ey) - sig(qu, qv - ey)) / (2 * ey);
            const double before = 0.75 * Bilinear(physV, qu, qv, 2) + 0.25 * Bilinear(physV, qu, qv, 3);
            const double t = (sig(qu, qv) - before) / dt;
            const double w = std::exp(-(i * i + j * j) * 0.25);
            Sxx += gx * gx * w;
            Sxy += gx * gy * w;
            Syy += gy * gy * w;
            Sxt += gx * t * w;
            Syt += gy * t * w;
        }
    const double tr = Sxx + Syy, lambda = tr * 0.02 + 1e-3;
    const double det = (Sxx + lambda) * (Syy + lambda) - Sxy * Sxy;
    double vn[2] = {-((Syy + lambda) * Sxt - Sxy * Syt) / std::max(det, 1e-6),
                    -((Sxx + lambda) * Syt - Sxy * Sxt) / std::max(det, 1e-6)};
    for (double& c : vn)
        c = std::clamp(c, -4.0, 4.0);
    const double gate = SmoothstepD(0.03, 0.09, std::hypot(vn[0], vn[1]));
    const double trust = SmoothstepD(20.0, 200.0, tr);

    double nbr[2] = {0, 0}, nbrWeight = 0;
    for (int k = 0; k < 8; ++k) {
        const double an = 6.2831853 * k / 8.0;
        const double qu = u + std::cos(an) * ex * 2.5, qv = v + std::sin(an) * ey * 2.5;
        const double wm = 0.3 + Bilinear(field, qu, qv, 1);
        for (int c = 0; c < 2; ++c)
            nbr[c] += Bilinear(phys, qu, qv, c) * wm;
        nbrWeight += wm;
    }
    const Rgba F = field.At(x, y), Pp = phys.At(x, y), Vp = physV.At(x, y);
    const double keep = std::exp(-dt * (4.0 + (1.5 - 4.0) * SmoothstepD(0.3, 0.7, F[1])));
    const double stiffness = 101.0, damping = 2.0 * 0.35 * std::sqrt(stiffness);
    PhysicsStep out;
    for (int c = 0; c < 2; ++c) {
        const double spread = (nbr[c] / nbrWeight * 0.65 + Pp[c] * 0.35) * keep;
        out.flow[c] = vn[c] * gate * trust;
        out.vel[c] = spread + (vn[c] * gate - spread) * trust * 0.6;
        const double acc = std::clamp((out.vel[c] - Pp[c]) / dt, -6.0, 6.0);
        out.springVel[c] = Vp[c] + (-stiffness * Pp[2 + c] - damping * Vp[c] - acc * 3.0 * inertia) * dt;
        out.displacement[c] = std::clamp(Pp[2 + c] + out.springVel[c] * dt, -0.08, 0.08);
    }
    return out;
}

class BodyPhysics : public qvtest::AnalysisPassTest {
protected:
    void SetUp() override {
        AnalysisPassTest::SetUp();
        ASSERT_TRUE(fields_.Ensure(kFieldW, kFieldH, false, true, true, Viewport{}));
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
        RunPhysicsPasses(programs_, fields_, frame, inertia, true);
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

TEST_F(BodyPhysics, OneStepFollowsTheFormulaUpToTheFieldBorder) {
    // A figure cut by the left and bottom edges over a luminance texture that has moved since the
    // stored signal, and a previous state that varies everywhere: the flow sees structure and
    // motion at all four borders.
    auto texture = [](double x, double y, double shift) {
        return 0.5 + 0.3 * std::sin((x - shift) * 0.9) * std::cos((y - 0.6 * shift) * 0.7);
    };
    auto figure = [](double x, double y) {
        return std::clamp((60.0 - x) * 0.25, 0.0, 1.0) * std::clamp((30.0 - y) * 0.25, 0.0, 1.0);
    };
    const FloatPicture field = FloatPicture::Make(kFieldW, kFieldH, [&](int x, int y) -> Rgba {
        const float g = float(figure(x + 0.7, y)), a = float(texture(x, y, 0.8));
        return {g, g, g, a};
    });
    const FloatPicture state = FloatPicture::Make(kFieldW, kFieldH, [](int x, int y) -> Rgba {
        return {0.2f * std::sin(x * 0.07f), 0.1f * std::cos(y * 0.3f), 0.01f * std::sin(x * 0.05f),
                0.008f * std::cos(y * 0.25f)};
    });
    const FloatPicture spring = FloatPicture::Make(kFieldW, kFieldH, [&](int x, int y) -> Rgba {
        return {0.05f * std::cos(x * 0.04f), -0.03f * std::sin(y * 0.2f), float(figure(x, y)),
                float(texture(x, y, 0.0))};
    });
    qvtest::FillTarget(fields_.fieldHist.Current(), field);
    qvtest::FillTarget(fields_.physTexPair[fields_.physIndex], state);
    qvtest::FillTarget(fields_.physVTexPair[fields_.physIndex], spring);
    // The reference reads what the half-float textures hold.
    const FloatPicture fieldHeld = qvtest::ReadTarget(fields_.fieldHist.Current());
    const FloatPicture stateHeld = qvtest::ReadTarget(fields_.physTexPair[fields_.physIndex]);
    const FloatPicture springHeld = qvtest::ReadTarget(fields_.physVTexPair[fields_.physIndex]);
    fields_.physWarm = 0;
    fields_.analysisDt = 1.0f / 60.0f;
    const float inertia = 1.5f;
    RunPhysicsPasses(programs_, fields_, Frame(0, kFieldW, kFieldH), inertia, true);
    ExpectHostState("the physics passes");
    const FloatPicture newState = State();
    const FloatPicture newSpring = qvtest::ReadTarget(fields_.physVTexPair[fields_.physIndex]);

    // Largest difference from the formula per quantity, at the border (outer four texels) and inside.
    double worst[2][3] = {};
    double largestFlow = 0;
    for (int y = 0; y < kFieldH; ++y)
        for (int x = 0; x < kFieldW; ++x) {
            const PhysicsStep ref = ReferenceStep(fieldHeld, stateHeld, springHeld, x, y, 1.0 / 60.0, inertia);
            const int edge = std::min({x, y, kFieldW - 1 - x, kFieldH - 1 - y}) < 4 ? 0 : 1;
            for (int c = 0; c < 2; ++c) {
                worst[edge][0] = std::max(worst[edge][0], std::fabs(newState.At(x, y)[c] - ref.vel[c]));
                worst[edge][1] = std::max(worst[edge][1], std::fabs(newState.At(x, y)[2 + c] - ref.displacement[c]));
                worst[edge][2] = std::max(worst[edge][2], std::fabs(newSpring.At(x, y)[c] - ref.springVel[c]));
                largestFlow = std::max(largestFlow, std::fabs(ref.flow[c]));
            }
        }
    EXPECT_GT(largestFlow, 0.05) << "the flow must see the motion";
    const char* where[2] = {"border", "inside"};
    // The state is stored as half floats: a displacement near its clamp rounds by up to 3e-5.
    for (int edge = 0; edge < 2; ++edge) {
        SCOPED_TRACE(where[edge]);
        EXPECT_LT(worst[edge][0], 2e-3) << "body velocity, uv/s";
        EXPECT_LT(worst[edge][1], 4e-5) << "displacement, uv";
        EXPECT_LT(worst[edge][2], 4e-3) << "spring velocity, uv/s";
    }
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
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {100, 20}, {240, 24}, {479, 47}}) {
        const double u = (x + 0.5) / kFieldW, v = (y + 0.5) / kFieldH;
        double sum[2] = {0, 0}, weight = 0;
        for (int k = 0; k < 9; ++k) {
            const double an = 2.39996 * k, rr = k == 0 ? 0.0 : 0.04 * std::sqrt(k / 8.0);
            const double w = k == 0 ? 2.0 : 1.0;
            for (int c = 0; c < 2; ++c)
                sum[c] += w * Bilinear(state, u + std::cos(an) * rr * aspYX, v + std::sin(an) * rr, 2 + c);
            weight += w;
        }
        EXPECT_NEAR(low.At(x, y)[0], sum[0] / weight, 2e-4) << x << "," << y;
        EXPECT_NEAR(low.At(x, y)[1], sum[1] / weight, 2e-4) << x << "," << y;
        EXPECT_EQ(low.At(x, y)[3], 1.0f);
    }
}

}  // namespace
