// The debris simulation on the GPU, state read back after each frame on small hand-made
// fields: births only on a solid, moving outline; free flight against the exact drag
// solution; floor, sides, body and the depth and age rules of collisions; death beyond the
// margins; material and render-size changes that keep the pieces; determinism.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/case_names.h"
#include "tests/gl/debris_fixture.h"

namespace {

using qvtest::DebrisTest;
using qvtest::Piece;
using qvtest::Texel;

// One flying piece with no pending births: all others dead, amount 0.
Piece Flying(float x, float y, float vx, float vy, float grav, float size = 0.02f) {
    Piece p;
    p.px = x;
    p.py = y;
    p.vx = vx;
    p.vy = vy;
    p.life = 0.9f;
    p.grav = grav;
    p.size = size;
    p.seed = 12.5f;
    p.lifeS = 1.0f;
    return p;
}

// Position after one frame of free flight: the exact integral of the drag equation.
void FreeFlight(const DebrisMaterial& m, const Piece& p, float dt, float& x, float& y) {
    const double sizeMid = (m.mSizeMin + m.mSizeMax) / 2.0;
    const double tau = m.mTau * std::clamp(p.size / std::max(sizeMid, 1e-4), 0.35, 2.8);
    const double k = std::exp(-dt / tau);
    const double gvy = -p.grav * tau;
    x = static_cast<float>(p.px + p.vx * tau * (1.0 - k));
    y = static_cast<float>(p.py + gvy * dt + (p.vy - gvy) * tau * (1.0 - k));
}

class DebrisSimulation : public DebrisTest {
protected:
    void SetUp() override {
        DebrisTest::SetUp();
        ASSERT_TRUE(debris_.Ensure(32, 18));
        ExpectHostState("creating the debris resources");
        // An opaque effect output everywhere unless a test says otherwise.
        Fill(debris_.EffectTarget(), [](float, float) { return Texel{0.5f, 0.5f, 0.5f, 1.0f}; });
    }

    // Runs `frames` frames of one piece (index 0) and returns its state after each.
    std::vector<Piece> Fly(const Piece& start, int material, const DebrisControls& controls, int frames) {
        WritePieces({start});
        std::vector<Piece> track;
        for (int f = 0; f < frames; ++f) {
            Step(kDebrisMaterials[material], controls);
            track.push_back(ReadPieces()[0]);
        }
        return track;
    }
};

TEST_F(DebrisSimulation, NewResourcesHoldOnlyDeadPieces) {
    for (int copy = 0; copy < 2; ++copy)
        for (const Piece& p : ReadPieces(copy)) {
            EXPECT_EQ(p.life, 0.0f);
            EXPECT_EQ(p.px, 0.0f);
            EXPECT_EQ(p.lifeS, 0.0f);  // read as 1 by the simulation
        }
    EXPECT_EQ(debris_.Current(), 0);
    EXPECT_EQ(debris_.FrameCounter(), 0u);
    // Without a moving outline nothing is born, whatever the amount.
    Fill(mask_, [](float, float) { return Texel{1, 1, 0.5f, 0}; });
    Step(kDebrisMaterials[qvtest::kSparks], Controls(1.0f));
    for (const Piece& p : ReadPieces())
        EXPECT_EQ(p.life, 0.0f);
    EXPECT_EQ(debris_.FrameCounter(), 1u);
    EXPECT_EQ(debris_.Current(), 1);
}

struct BirthCase {
    const char* label;
    bool useMotion;
    bool lowerHalfAllowed;  // motion is low there
};
void PrintTo(const BirthCase& c, std::ostream* os) { *os << c.label; }

class DebrisBirths : public DebrisSimulation, public ::testing::WithParamInterface<BirthCase> {};

// The outline is everywhere (wide mask 0.5) and moves fast; the effect output is solid only
// on the left half (alpha 0.5 on the right); motion history is high only on the upper half.
TEST_P(DebrisBirths, OnlyWhereTheOutputIsSolidAndMoving) {
    const BirthCase& c = GetParam();
    fields_.useMotion = c.useMotion;
    Fill(mask_, [](float, float) { return Texel{1, 0.5f, 0.5f, 0}; });
    Fill(physics_, [](float, float) { return Texel{0.4f, 0.3f, 0, 0}; });
    Fill(motion_, [](float, float v) { return Texel{v >= 0.5f ? 1.0f : 0.2f, 0, 0, 0}; });
    Fill(debris_.EffectTarget(), [](float u, float) { return u < 0.5f ? Texel{1, 1, 1, 1} : Texel{0.5f, 0.5f, 0.5f, 0.5f}; });

    int born = 0, lower = 0;
    const float tolerance = 1.0f / 32.0f;  // one texel of the effect output: filtered edge
    for (int frame = 0; frame < 3; ++frame) {
        Step(kDebrisMaterials[qvtest::kSparks], Controls(1.0f));
        for (const Piece& p : ReadPieces()) {
            if (p.spawned < 0.5f)
                continue;
            ++born;
            EXPECT_EQ(p.life, 1.0f);
            EXPECT_LT(p.px, 0.5f + tolerance);
            if (!c.lowerHalfAllowed) {
                EXPECT_GT(p.py, 0.5f - 1.0f / qvtest::DebrisTest::kFieldHeight);
            }
            if (p.py < 0.45f)
                ++lower;
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_EQ(p.ang, 0.0f);
            EXPECT_EQ(p.tilt, 0.0f);
            EXPECT_GE(p.lifeS, 0.6f);
            EXPECT_LE(p.lifeS, 1.4f);
            EXPECT_GE(p.size, 0.4f * kDebrisMaterials[qvtest::kSparks].mSizeMin * 0.999f);
            EXPECT_LE(p.size, 2.0f * kDebrisMaterials[qvtest::kSparks].mSizeMax * 1.001f);
            EXPECT_GE(p.seed, 0.0f);
            EXPECT_LT(p.seed, 97.0f);
        }
    }
    EXPECT_GT(born, 20);
    if (c.lowerHalfAllowed) {
        EXPECT_GT(lower, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Debris, DebrisBirths,
                         ::testing::Values(BirthCase{"with motion controls", true, false},
                                           BirthCase{"without motion controls", false, true}),
                         qvtest::LabelName());

// A body moving slower than 0.15 gives only drips, from a downward-facing outline, for the
// liquids; every other material spawns nothing there.
TEST_F(DebrisSimulation, SlowBodyOnlyDrips) {
    // Wide mask rising with v: the outline faces down everywhere; velocity 0.
    Fill(mask_, [](float, float v) { return Texel{1, 1, 0.2f + 0.6f * v, 0}; });
    Fill(motion_, [](float, float) { return Texel{1, 0, 0, 0}; });
    for (int material : {qvtest::kSolid, qvtest::kGasFire}) {
        WritePieces({});
        for (int frame = 0; frame < 4; ++frame)
            Step(kDebrisMaterials[material], Controls(1.0f));
        for (const Piece& p : ReadPieces())
            EXPECT_EQ(p.life, 0.0f) << "material " << material;
    }
    int drips = 0;
    WritePieces({});
    for (int frame = 0; frame < 4; ++frame) {
        Step(kDebrisMaterials[qvtest::kWater], Controls(1.0f));
        for (const Piece& p : ReadPieces())
            if (p.spawned > 0.5f) {
                ++drips;
                EXPECT_EQ(p.vx, 0.0f);
                EXPECT_EQ(p.vy, -0.05f);
                EXPECT_EQ(p.vz, 0.0f);
            }
    }
    EXPECT_GT(drips, 0);
}

TEST_F(DebrisSimulation, FreeFlightFollowsTheExactDragSolution) {
    const Piece start = Flying(0.4f, 0.7f, 0.3f, 0.5f, 4.9f, 0.03f);
    for (int material : {qvtest::kSolid, qvtest::kLeafPaper, qvtest::kGasFire}) {
        const Piece after = Fly(start, material, Controls(0.0f), 1)[0];
        float x, y;
        FreeFlight(kDebrisMaterials[material], start, fields_.dt, x, y);
        EXPECT_NEAR(after.px, x, 1e-5f) << material;
        EXPECT_NEAR(after.py, y, 1e-5f) << material;
        EXPECT_NEAR(after.life, start.life - fields_.dt / kDebrisMaterials[material].mLife, 1e-6f);
    }
}

TEST_F(DebrisSimulation, GroundedPieceComesToRestAndLiesFlat) {
    Piece start = Flying(0.5f, 0.25f, 0.2f, -1.0f, 4.9f, 0.02f);
    start.tilt = 1.0f;
    const std::vector<Piece> track = Fly(start, qvtest::kSolid, Controls(0.0f), 110);
    const float rest = 0.03f + 0.5f * start.size;
    int bounces = 0, lastMoving = -1;
    for (size_t f = 0; f < track.size(); ++f) {
        ASSERT_GT(track[f].life, 0.0f) << f;
        EXPECT_GE(track[f].py, rest - 1e-6f) << "frame " << f;
        if (track[f].vy > 0.0f && (f == 0 || track[f - 1].vy <= 0.0f))
            ++bounces;
        if (track[f].vy != 0.0f)
            lastMoving = static_cast<int>(f);
    }
    EXPECT_GE(bounces, 2);
    ASSERT_LT(lastMoving, 90) << "still bouncing";
    for (size_t f = lastMoving + 1; f < track.size(); ++f) {
        EXPECT_NEAR(track[f].py, rest, 1e-6f);
        EXPECT_EQ(track[f].vy, 0.0f);
    }
    EXPECT_NEAR(track.back().tilt, 0.0f, 0.01f);       // lies down flat
    EXPECT_LT(std::abs(track.back().vx), 0.01f);        // sliding friction
}

struct FloorCase {
    const char* label;
    int material;
    float grav;
    float collide;
    float ground;
};
void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.label; }

class DebrisNoFloor : public DebrisSimulation, public ::testing::WithParamInterface<FloorCase> {};

// These pieces cross the floor line in free flight, never clamped or bounced.
TEST_P(DebrisNoFloor, PieceCrossesTheFloorLine) {
    const FloorCase& c = GetParam();
    const Piece start = Flying(0.5f, 0.035f, 0.0f, -1.0f, c.grav, 0.01f);
    const Piece after = Fly(start, c.material, Controls(0.0f, c.collide, c.ground), 1)[0];
    float x, y;
    FreeFlight(kDebrisMaterials[c.material], start, fields_.dt, x, y);
    EXPECT_LT(after.py, 0.03f + 0.5f * start.size);
    EXPECT_NEAR(after.py, y, 1e-5f);
    EXPECT_LT(after.vy, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Debris, DebrisNoFloor,
                         ::testing::Values(FloorCase{"Light never bounces", qvtest::kLight, 0.1f, 1, 1},
                                           FloorCase{"Gas Fire rises", qvtest::kGasFire, -0.9f, 1, 1},
                                           FloorCase{"floating Fragment", qvtest::kFragment, 0.05f, 1, 1},
                                           FloorCase{"Water with Collide 0", qvtest::kWater, 4.9f, 0, 1},
                                           FloorCase{"Solid with Ground off", qvtest::kSolid, 4.9f, 1, 0}),
                         qvtest::LabelName());

struct ExitCase {
    const char* label;
    int material;
    float x, y, vx, vy, grav;
    char edge;  // 'l', 'r', 'b', 't'
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.label; }

class DebrisExits : public DebrisSimulation, public ::testing::WithParamInterface<ExitCase> {};

// With Collide 0 pieces leave through floor and sides and die only beyond the margins.
TEST_P(DebrisExits, DiesBeyondTheMargin) {
    const ExitCase& c = GetParam();
    const std::vector<Piece> track =
        Fly(Flying(c.x, c.y, c.vx, c.vy, c.grav, 0.01f), c.material, Controls(0.0f, 0.0f, 1.0f), 90);
    size_t death = 0;
    while (death < track.size() && track[death].life > 0.0f)
        ++death;
    ASSERT_LT(death, track.size()) << "never died";
    ASSERT_GT(death, 0u);
    const Piece& dead = track[death];
    switch (c.edge) {
    case 'l': EXPECT_LT(dead.px, -0.2f); break;
    case 'r': EXPECT_GT(dead.px, 1.2f); break;
    case 'b': EXPECT_LT(dead.py, -0.2f); break;
    default: EXPECT_GT(dead.py, 1.35f); break;
    }
    bool crossed = false;  // alive outside the frame: no wall stopped it
    for (size_t f = 0; f < death; ++f) {
        const Piece& p = track[f];
        EXPECT_TRUE(p.px >= -0.2f && p.px <= 1.2f && p.py >= -0.2f && p.py <= 1.35f) << "frame " << f;
        crossed = crossed || p.px < 0.0f || p.px > 1.0f || p.py < 0.0f || p.py > 1.0f;
    }
    EXPECT_TRUE(crossed);
    // A dead piece keeps its last values.
    Step(kDebrisMaterials[c.material], Controls(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(ReadPieces()[0].px, dead.px);
}

INSTANTIATE_TEST_SUITE_P(Debris, DebrisExits,
                         ::testing::Values(ExitCase{"bottom", qvtest::kWater, 0.5f, 0.1f, 0.0f, -0.5f, 4.9f, 'b'},
                                           ExitCase{"left", qvtest::kWater, 0.1f, 0.6f, -2.5f, 1.0f, 0.5f, 'l'},
                                           ExitCase{"right", qvtest::kSolid, 0.9f, 0.6f, 2.5f, 1.0f, 0.5f, 'r'},
                                           ExitCase{"top", qvtest::kGasFire, 0.5f, 1.2f, 0.0f, 1.0f, -0.9f, 't'}),
                         qvtest::LabelName());

TEST_F(DebrisSimulation, FrameSidesBounceCollidingPieces) {
    const Piece start = Flying(0.01f, 0.6f, -1.0f, 0.0f, 0.5f);
    const Piece after = Fly(start, qvtest::kSolid, Controls(0.0f), 1)[0];
    EXPECT_EQ(after.px, 0.0f);
    EXPECT_GT(after.vx, 0.0f);
}

struct BodyCase {
    const char* label;
    float z;
    float age;  // seconds since birth
    float collide;
    bool collides;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.label; }

class DebrisBody : public DebrisSimulation, public ::testing::WithParamInterface<BodyCase> {};

// A body on the left half, its wide mask falling to the right (outward normal +x); the
// piece is inside it and moves into it. The result is compared with the same flight without
// a body.
TEST_P(DebrisBody, CollisionsFollowDepthAndAge) {
    const BodyCase& c = GetParam();
    const DebrisMaterial& solid = kDebrisMaterials[qvtest::kSolid];
    Piece start = Flying(0.3f, 0.5f, -0.5f, 0.2f, 0.5f);
    start.life = 1.0f - c.age / solid.mLife;
    start.z = c.z;

    const Piece free = Fly(start, qvtest::kSolid, Controls(0.0f, c.collide), 1)[0];
    Fill(mask_, [](float u, float) { return Texel{u < 0.5f ? 1.0f : 0.0f, 1.0f, 1.0f - u, 0}; });
    const Piece hit = Fly(start, qvtest::kSolid, Controls(0.0f, c.collide), 1)[0];

    if (!c.collides) {
        EXPECT_EQ(hit.px, free.px);
        EXPECT_EQ(hit.vx, free.vx);
        EXPECT_EQ(hit.vy, free.vy);
        return;
    }
    // Bounce along the normal with the scaled restitution, braked along the surface, pushed
    // out by the depth of the soft mask (0.019 with soft mask 1).
    const float r = solid.mRest * c.collide, fr = solid.mFric * c.collide;
    EXPECT_NEAR(hit.vx, -r * free.vx, 1e-4f);
    EXPECT_NEAR(hit.vy, free.vy * (1.0f - fr), 1e-4f);
    EXPECT_NEAR(hit.px, free.px + 0.019f * c.collide / debris_.Aspect(), 1e-4f);
    EXPECT_EQ(hit.py, free.py);
}

INSTANTIATE_TEST_SUITE_P(Debris, DebrisBody,
                         ::testing::Values(BodyCase{"at the body's depth", 0.0f, 0.5f, 1.0f, true},
                                           BodyCase{"weakened by Collide", 0.2f, 0.5f, 0.5f, true},
                                           BodyCase{"far behind", 0.3f, 0.5f, 1.0f, false},
                                           BodyCase{"far in front", -0.28f, 0.5f, 1.0f, false},
                                           BodyCase{"too young", 0.0f, 0.07f, 1.0f, false},
                                           BodyCase{"Collide 0", 0.0f, 0.5f, 0.0f, false}),
                         qvtest::LabelName());

TEST_F(DebrisSimulation, MaterialChangeActsFromTheNextFrameWithoutReset) {
    const Piece start = Flying(0.5f, 0.6f, 0.4f, 0.8f, 4.9f, 0.02f);
    const Piece solid = Fly(start, qvtest::kSolid, Controls(0.0f), 1)[0];
    const Piece leaf = Fly(start, qvtest::kLeafPaper, Controls(0.0f), 1)[0];
    // The leaf's short drag time brakes it far harder; neither piece is reborn or killed.
    EXPECT_LT(std::abs(leaf.vx), 0.9f * std::abs(solid.vx));
    for (const Piece& p : {solid, leaf}) {
        EXPECT_GT(p.life, 0.8f);
        EXPECT_LT(p.life, start.life);
        EXPECT_EQ(p.spawned, 0.0f);
        EXPECT_EQ(p.size, start.size);
        EXPECT_EQ(p.seed, start.seed);
        EXPECT_NEAR(p.px, start.px, 0.02f);
    }
}

TEST_F(DebrisSimulation, RenderSizeChangeKeepsThePieces) {
    const Piece start = Flying(0.5f, 0.6f, 0.4f, 0.8f, 4.9f);
    WritePieces({start});
    Step(kDebrisMaterials[qvtest::kSolid], Controls(0.0f));
    const std::vector<Piece> before = ReadPieces();
    const GLuint row0 = debris_.StateRow(0, 0).texture;
    const int current = debris_.Current();

    ASSERT_TRUE(debris_.Ensure(48, 36));
    ExpectHostState("changing the render size");
    EXPECT_EQ(debris_.EffectTarget().width, 48);
    EXPECT_EQ(debris_.EffectTarget().height, 36);
    EXPECT_FLOAT_EQ(debris_.Aspect(), 48.0f / 36.0f);
    EXPECT_EQ(debris_.StateRow(0, 0).texture, row0);
    EXPECT_EQ(debris_.Current(), current);
    const std::vector<Piece> after = ReadPieces();
    EXPECT_EQ(after[0].px, before[0].px);
    EXPECT_EQ(after[0].life, before[0].life);

    EXPECT_FALSE(debris_.Ensure(0, 36));
    EXPECT_FALSE(debris_.Ensure(48, -1));
}

TEST_F(DebrisSimulation, SameInputsGiveTheSameState) {
    Fill(mask_, [](float, float) { return Texel{1, 0.5f, 0.5f, 0}; });
    Fill(physics_, [](float u, float) { return Texel{0.5f - u, 0.4f, 0, 0}; });
    Fill(motion_, [](float, float) { return Texel{1, 0, 0, 0}; });
    std::vector<Piece> runs[2];
    for (auto& run : runs) {
        DebrisSystem fresh;  // counters from zero
        ASSERT_TRUE(fresh.Ensure(32, 18));
        Fill(fresh.EffectTarget(), [](float, float) { return Texel{1, 1, 1, 1}; });
        for (int f = 0; f < 6; ++f)
            Step(fresh, kDebrisMaterials[qvtest::kGasFire], Controls(0.7f));
        run = ReadPieces(fresh, fresh.Current());
        fresh.Release();
    }
    int alive = 0;
    for (int i = 0; i < DebrisSystem::kPieces; ++i) {
        EXPECT_EQ(std::memcmp(&runs[0][i], &runs[1][i], sizeof(Piece)), 0) << "piece " << i;
        alive += runs[0][i].life > 0.0f;
    }
    EXPECT_GT(alive, 0);
}

}  // namespace
