// Shared set-up of the debris GL tests: a DebrisSystem with its quad, small hand-made analysis
// fields (mask, motion, physics) and effect output, and piece state written and read back
// directly in the state textures.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "debris/debris_system.h"
#include "tests/gl/gl_fixture.h"

namespace qvtest {

// All sixteen state values of one piece, in row order.
struct Piece {
    // ReadPieces and WritePieces view this struct as sixteen consecutive floats and copy row r
    // from floats 4r to 4r+3, so every field must stay a float and keep its place. For example,
    // spin is float 7, the fourth channel of row 1.
    float px = 0, py = 0, vx = 0, vy = 0;           // row 0
    float life = 0, grav = 0, ang = 0, spin = 0;    // row 1
    float size = 0, seed = 0, spawned = 0, lifeS = 0;  // row 2
    float z = 0, vz = 0, tilt = 0, tspd = 0;        // row 3
};

using Texel = std::array<float, 4>;
using FieldFunction = std::function<Texel(float u, float v)>;

// SetUp makes the quad and the input fields but not the textures of debris_: a test calls
// debris_.Ensure(width, height) before it writes pieces, steps or reads state back.
class DebrisTest : public GLTest {
protected:
    static constexpr int kFieldWidth = 64;
    static constexpr int kFieldHeight = 16;

    // A failed ASSERT here only leaves this function, so a derived SetUp that calls it carries on
    // after the failure.
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(quad_.Create());
        ASSERT_TRUE(mask_.Create(kFieldWidth, kFieldHeight, GL_RGBA16F));
        ASSERT_TRUE(motion_.Create(kFieldWidth, kFieldHeight, GL_RGBA16F));
        ASSERT_TRUE(physics_.Create(kFieldWidth, kFieldHeight, GL_RGBA16F));
        // Outside the body, no motion, no velocity unless a test says otherwise.
        Fill(mask_, [](float, float) { return Texel{0, 0, 0, 0}; });
        Fill(motion_, [](float, float) { return Texel{0, 0, 0, 0}; });
        Fill(physics_, [](float, float) { return Texel{0, 0, 0, 0}; });
        // These are texture names, not copies of the texels: a later Fill of mask_, motion_ or
        // physics_ reaches the simulation without touching fields_, but a target created anew
        // would have to be assigned again.
        fields_.mask = mask_.texture;
        fields_.motion = motion_.texture;
        fields_.physics = physics_.texture;
        fields_.useMotion = true;
        fields_.dt = 1.0f / 60.0f;
    }
    void TearDown() override {
        debris_.Release();
        quad_.Release();
        mask_.Release();
        motion_.Release();
        physics_.Release();
        GLTest::TearDown();
    }

    // Writes f at every texel centre of the target (floats, converted to its format).
    static void Fill(const RenderTarget& target, const FieldFunction& f) {
        std::vector<float> data(static_cast<size_t>(target.width) * target.height * 4);
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x) {
                // Sampling at centres keeps edges clear cut: on a target 32 wide, u < 0.5 holds
                // for x = 0 to 15, since x = 15 gives 0.484 and x = 16 gives 0.516.
                const Texel t = f((x + 0.5f) / target.width, (y + 0.5f) / target.height);
                std::copy(t.begin(), t.end(), data.begin() + (static_cast<size_t>(y) * target.width + x) * 4);
            }
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, data.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Texel (x, y) starts at float (y * width + x) * 4. Values carry the precision of the target's
    // format, so a half-float target returns rounded numbers.
    static std::vector<float> ReadFloats(const RenderTarget& target) {
        std::vector<float> data(static_cast<size_t>(target.width) * target.height * 4);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, data.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return data;
    }

    static std::vector<Piece> ReadPieces(const DebrisSystem& system, int copy) {
        std::vector<Piece> pieces(DebrisSystem::kPieces);
        for (int row = 0; row < DebrisSystem::kRows; ++row) {
            const std::vector<float> data = ReadFloats(system.StateRow(row, copy));
            // For piece 2 and row 1, floats 8 to 11 of the texture land in life, grav, ang and
            // spin. This relies on kRows being no more than the four rows of Piece.
            for (int i = 0; i < DebrisSystem::kPieces; ++i)
                std::copy(data.begin() + i * 4, data.begin() + i * 4 + 4, reinterpret_cast<float*>(&pieces[i]) + row * 4);
        }
        return pieces;
    }
    std::vector<Piece> ReadPieces(int copy) const { return ReadPieces(debris_, copy); }
    // After Step this reads the state that the step has just produced.
    std::vector<Piece> ReadPieces() const { return ReadPieces(debris_, debris_.Current()); }

    static void WritePieces(DebrisSystem& system, const std::vector<Piece>& pieces, int copy) {
        for (int row = 0; row < DebrisSystem::kRows; ++row) {
            // Starting from zeros clears every piece the vector doesn't supply, so WritePieces({})
            // leaves all pieces dead; entries beyond kPieces are ignored.
            std::vector<float> data(DebrisSystem::kPieces * 4, 0.0f);
            for (size_t i = 0; i < pieces.size() && i < DebrisSystem::kPieces; ++i)
                std::copy(reinterpret_cast<const float*>(&pieces[i]) + row * 4,
                          reinterpret_cast<const float*>(&pieces[i]) + row * 4 + 4, data.begin() + i * 4);
            glBindTexture(GL_TEXTURE_2D, system.StateRow(row, copy).texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, DebrisSystem::kPieces, 1, GL_RGBA, GL_FLOAT, data.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    void WritePieces(const std::vector<Piece>& pieces, int copy) { WritePieces(debris_, pieces, copy); }
    void WritePieces(const std::vector<Piece>& pieces) { WritePieces(pieces, debris_.Current()); }

    // One simulated frame (no draw): clocks, the four passes, the atlas, the flip.
    void Step(DebrisSystem& system, const DebrisMaterial& material, const DebrisControls& controls) {
        // The clocks take the same dt that the passes receive in fields_, so a test changes both
        // by setting fields_.dt.
        system.AdvanceClocks(fields_.dt);
        system.Simulate(fields_, controls, material, quad_, Viewport{});
        system.Capture(quad_, Viewport{});
        system.Flip();
    }
    void Step(const DebrisMaterial& material, const DebrisControls& controls) { Step(debris_, material, controls); }

    // Collisions and ground are fully on unless a test passes 0 to isolate another effect, as when
    // measuring turbulence alone.
    static DebrisControls Controls(float amount, float collide = 1.0f, float ground = 1.0f) {
        DebrisControls c;
        c.amount = amount;
        c.collide = collide;
        c.ground = ground;
        c.inertia = 1.0f;
        return c;
    }

    FullscreenQuad quad_;
    DebrisSystem debris_;
    RenderTarget mask_, motion_, physics_;
    DebrisFields fields_;
};

// Indices into kDebrisMaterials, so the order must follow that table.
enum MaterialIndex { kFragment = 0, kSolid, kLeafPaper, kWater, kViscous, kGasFire, kLight, kSparks, kSandDust, kDigital };

}  // namespace qvtest
