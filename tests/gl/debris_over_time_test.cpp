// Debris stays as random late in a long show as at its start: births, their candidate points and
// the turbulence kicks far into the frame counter, and the Digital blinking at a particle clock
// near 4,000 s, have the statistics of the first frames; twinkling lights and sparks run on without
// a jump where the particle clock wraps at 4,096 s. Measured on the GPU, state read back.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/gl/debris_fixture.h"

namespace {

using qvtest::DebrisTest;
using qvtest::Piece;
using qvtest::Texel;

constexpr int kFrames = 240;

// Advances the counter and the particle clock without simulating, as frames would.
void RunClocksTo(DebrisSystem& debris, uint32_t counter, double clock, float dt) {
    while (debris.FrameCounter() < counter)
        debris.AdvanceClocks(dt);
    // Whole steps of dt up to the clock (the counter runs on with them).
    while (debris.ParticleClock() + dt < clock)
        debris.AdvanceClocks(dt);
}

class DebrisOverTime : public DebrisTest {
protected:
    void SetUp() override {
        DebrisTest::SetUp();
        ASSERT_TRUE(debris_.Ensure(32, 18));
        // An outline everywhere (wide mask 0.5, flat: no normal), moving fast, with motion; the
        // effect is solid only in the left half, so candidates beyond the first are needed too.
        Fill(mask_, [](float, float) { return Texel{0, 0, 0.5f, 0}; });
        Fill(motion_, [](float, float) { return Texel{1, 1, 0, 0}; });
        Fill(physics_, [](float, float) { return Texel{0.5f, 0, 0, 0}; });
        Fill(debris_.EffectTarget(), [](float u, float) { return u < 0.5f ? Texel{0.5f, 0.5f, 0.5f, 1} : Texel{0, 0, 0, 0}; });
    }

    struct Births {
        double rate = 0;           // births per dead piece and frame
        int neverBorn = 0;         // pieces not born once in kFrames frames
        int outside = 0;           // births where the effect shows nothing
        std::vector<int> cells;    // births per cell of a 4 x 4 grid over the solid left half
    };

    // Every piece dead before every frame; Solid at Debris 0.35: a birth chance of 0.21.
    Births MeasureBirths() {
        Births b;
        b.cells.assign(16, 0);
        std::vector<int> perPiece(DebrisSystem::kPieces, 0);
        int births = 0;
        for (int f = 0; f < kFrames; ++f) {
            WritePieces({});
            Step(kDebrisMaterials[qvtest::kSolid], Controls(0.35f, 0.0f, 0.0f));
            const std::vector<Piece> pieces = ReadPieces();
            for (int i = 0; i < DebrisSystem::kPieces; ++i) {
                if (pieces[i].spawned < 0.5f)
                    continue;
                ++births;
                ++perPiece[i];
                const Piece& p = pieces[i];
                if (p.px >= 0.5f || p.px < 0.0f || p.py < 0.0f || p.py >= 1.0f) {
                    ++b.outside;
                    continue;
                }
                ++b.cells[std::min(3, int(p.px * 8.0f)) + 4 * std::min(3, int(p.py * 4.0f))];
            }
        }
        b.rate = births / double(kFrames * DebrisSystem::kPieces);
        b.neverBorn = int(std::count(perPiece.begin(), perPiece.end(), 0));
        return b;
    }

    struct Kicks {
        double spread = 0;  // standard deviation of a kick component
        double drift = 0;   // mean over pieces of |the piece's mean kick| / spread
        int fewestDistinct = 0;  // of the pieces, the fewest different kicks over the frames
    };

    // Every piece alive at rest without gravity before every frame: its velocity after the step
    // is the turbulence kick of that frame alone (Gas Fire, no collisions).
    Kicks MeasureKicks() {
        Piece still;
        still.px = 0.5f;
        still.py = 0.5f;
        still.life = 0.9f;
        still.size = 0.03f;
        still.lifeS = 1.0f;
        std::vector<double> sum(DebrisSystem::kPieces, 0.0);
        std::vector<std::set<float>> distinct(DebrisSystem::kPieces);
        double all = 0.0, squares = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            WritePieces(std::vector<Piece>(DebrisSystem::kPieces, still));
            Step(kDebrisMaterials[qvtest::kGasFire], Controls(0.0f, 0.0f, 0.0f));
            const std::vector<Piece> pieces = ReadPieces();
            for (int i = 0; i < DebrisSystem::kPieces; ++i) {
                sum[i] += pieces[i].vy;
                distinct[i].insert(pieces[i].vy);
                all += pieces[i].vy;
                squares += double(pieces[i].vy) * pieces[i].vy;
            }
        }
        const double n = double(kFrames) * DebrisSystem::kPieces;
        Kicks k;
        k.spread = std::sqrt(std::max(0.0, squares / n - (all / n) * (all / n)));
        for (double s : sum)
            k.drift += std::abs(s / kFrames) / std::max(k.spread, 1e-12);
        k.drift /= DebrisSystem::kPieces;
        k.fewestDistinct = kFrames;
        for (const auto& values : distinct)
            k.fewestDistinct = std::min(k.fewestDistinct, int(values.size()));
        return k;
    }
};

TEST_F(DebrisOverTime, BirthsCandidatesAndTurbulenceLateInTheCounterAreAsAtTheStart) {
    // The first window starts near the beginning; the later ones where the old seed ran out of
    // float fraction bits (late in its 9,973-frame cycle) and far beyond it.
    const uint32_t starts[] = {100, 5000, 9730, 1000000};
    Births early;
    Kicks earlyKicks;
    for (const uint32_t start : starts) {
        RunClocksTo(debris_, start, 0.0, fields_.dt);
        const std::string at = "from frame " + std::to_string(start);
        const Births b = MeasureBirths();
        const Kicks k = MeasureKicks();
        if (start == starts[0]) {
            early = b;
            earlyKicks = k;
        }
        EXPECT_NEAR(b.rate, 0.21, 0.02) << at;
        EXPECT_EQ(b.neverBorn, 0) << at << ": pieces never reborn in " << kFrames << " frames";
        EXPECT_EQ(b.outside, 0) << at << ": births where the effect shows nothing";
        const double perCell = std::max(1.0, (b.rate * kFrames * DebrisSystem::kPieces) / 16.0);
        for (size_t c = 0; c < b.cells.size(); ++c)
            EXPECT_NEAR(b.cells[c] / perCell, 1.0, 0.3) << at << ": births in cell " << c;
        EXPECT_NEAR(k.spread / earlyKicks.spread, 1.0, 0.15) << at << ": spread of the kicks";
        EXPECT_LT(k.drift, 0.25) << at << ": kicks that keep one direction for a piece";
        EXPECT_GE(k.fewestDistinct, earlyKicks.fewestDistinct * 3 / 4) << at << ": a piece's kicks repeat";
    }
    EXPECT_LT(earlyKicks.drift, 0.25);
}

// The view pass's row 6 per piece: the blink flag of pixel blocks, the twinkle of lights and sparks.
class DebrisViewOverTime : public DebrisOverTime {
protected:
    std::vector<float> Row6(int material) {
        auto target = qvhost::HostFramebuffer::Create(16, 16);
        target.BindForFrame();
        debris_.Draw(kDebrisMaterials[material], fields_.dt, quad_, Viewport{0, 0, 16, 16});
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        const std::vector<float> view = ReadFloats(debris_.View());
        std::vector<float> row(DebrisSystem::kPieces);
        for (int i = 0; i < DebrisSystem::kPieces; ++i)
            row[i] = view[(size_t(6) * DebrisSystem::kPieces + i) * 4];
        return row;
    }
    void LivePieces() {
        std::vector<Piece> pieces(DebrisSystem::kPieces);
        for (int i = 0; i < DebrisSystem::kPieces; ++i) {
            Piece& p = pieces[i];
            p.px = (i % 12 + 0.5f) / 12.0f;
            p.py = (i / 12 + 0.5f) / 8.0f;
            p.life = 0.8f;
            p.size = 0.02f;
            p.seed = 97.0f * (i + 0.5f) / 96.0f;
            p.lifeS = 1.0f;
        }
        WritePieces(pieces);
    }
};

TEST_F(DebrisViewOverTime, DigitalPiecesBlinkLateInTheClockAsAtItsStart) {
    LivePieces();
    const double starts[] = {0.0, 1300.0, 4000.0};
    const float step = 1.0f / 15.0f;  // one blink step per frame
    for (const double start : starts) {
        RunClocksTo(debris_, 0, start, step);
        std::vector<int> blinks(DebrisSystem::kPieces, 0);
        int total = 0;
        const int steps = 300;  // 20 s
        for (int s = 0; s < steps; ++s) {
            debris_.AdvanceClocks(step);
            const std::vector<float> row = Row6(qvtest::kDigital);
            for (int i = 0; i < DebrisSystem::kPieces; ++i)
                if (row[i] > 0.5f) {
                    ++blinks[i];
                    ++total;
                }
        }
        const std::string at = "from " + std::to_string(start) + " s";
        EXPECT_NEAR(total / double(steps * DebrisSystem::kPieces), 0.18, 0.02) << at;
        EXPECT_EQ(std::count(blinks.begin(), blinks.end(), 0), 0) << at << ": pieces that never blink";
    }
}

TEST_F(DebrisViewOverTime, TwinkleRunsOnWhereTheParticleClockWraps) {
    LivePieces();
    struct Case {
        int material;
        float depth;    // amplitude of the wave times the material's twinkle depth
        float maxRate;  // fastest wave, radians per second
    };
    const float dt = 1.0f / 60.0f;
    for (const Case c : {Case{qvtest::kLight, 0.45f * kDebrisMaterials[qvtest::kLight].mTwinkle, 24.0f},
                         Case{qvtest::kSparks, 0.3f * kDebrisMaterials[qvtest::kSparks].mTwinkle, 30.0f}}) {
        RunClocksTo(debris_, 0, 4096.0 - 3.5 * dt, dt);
        std::vector<float> previous = Row6(c.material);
        // Largest change a frame may bring: the steepest slope of the wave times the step.
        const float bound = c.depth * c.maxRate * dt * 1.05f + 1e-4f;
        float worst = 0.0f;
        bool wrapped = false;
        for (int f = 0; f < 8; ++f) {
            const float before = debris_.ParticleClock();
            debris_.AdvanceClocks(dt);
            wrapped |= debris_.ParticleClock() < before;
            const std::vector<float> row = Row6(c.material);
            for (int i = 0; i < DebrisSystem::kPieces; ++i)
                worst = std::max(worst, std::abs(row[i] - previous[i]));
            previous = row;
        }
        EXPECT_TRUE(wrapped);
        EXPECT_LE(worst, bound) << "material " << c.material << ": largest twinkle change in one frame";
        debris_.Release();
        ASSERT_TRUE(debris_.Ensure(32, 18));
        LivePieces();
    }
}

}  // namespace
