// The debris atlas capture and draw pass on real pixels: with no living piece the effect
// output comes through unchanged (stretched, colours clamped to alpha); back pieces hide
// behind opaque output and front pieces cover it; a tile captured half outside the frame
// repeats the edge texels; tiles of pieces not born this frame keep their picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/gl/debris_fixture.h"

namespace {

using qvtest::DebrisTest;
using qvtest::Piece;
using qvtest::Texel;

class DebrisDraw : public DebrisTest {
protected:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 18;

    void SetUp() override {
        DebrisTest::SetUp();
        ASSERT_TRUE(debris_.Ensure(kWidth, kHeight));
    }

    // The draw pass into a host framebuffer of the given size; returns its pixels (0..1).
    std::vector<float> DrawInto(int width, int height, int material, unsigned format = 0) {
        return DrawInto(debris_, width, height, material, format);
    }
    std::vector<float> DrawInto(DebrisSystem& system, int width, int height, int material, unsigned format = 0) {
        auto target = qvhost::HostFramebuffer::Create(width, height, format);
        target.BindForFrame();
        const qvtesthost::HostBindings host = qvtesthost::CaptureHostBindings();
        system.Draw(kDebrisMaterials[material], 1.0f / 60.0f, quad_, Viewport{0, 0, width, height});
        ExpectHostState("the debris draw pass", host);
        std::vector<float> pixels = target.ReadFloat();
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        return pixels;
    }

    // A living piece at the centre of the frame with a red opaque tile.
    void CentrePiece(float z) {
        Piece p;
        p.px = 0.5f;
        p.py = 0.5f;
        p.life = 0.8f;
        p.size = 0.15f;
        p.seed = 10.0f;
        p.lifeS = 1.0f;
        p.z = z;
        WritePieces({p});
        Fill(debris_.Atlas(debris_.Current()), [](float, float) { return Texel{1, 0, 0, 1}; });
    }

    // Many pieces, front and back, young and melting, near the floor and at the edges, over
    // an output that is opaque, half transparent and empty in parts.
    std::vector<Piece> ScatterPieces() { return ScatterPieces(debris_); }
    std::vector<Piece> ScatterPieces(DebrisSystem& system) {
        Fill(system.EffectTarget(), [](float u, float v) {
            const float a = u < 0.4f ? 1.0f : (v < 0.5f ? 0.0f : 0.6f);
            return Texel{0.7f * a, 0.4f * u * a, 0.3f * v * a, a};
        });
        Fill(system.Atlas(system.Current()), [](float u, float v) { return Texel{u, v, 0.5f, 1.0f}; });
        uint32_t state = 12345u;
        auto next = [&state](float lo, float hi) {
            state = state * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
        };
        std::vector<Piece> pieces(DebrisSystem::kPieces);
        for (Piece& p : pieces) {
            p.px = next(-0.1f, 1.1f);
            p.py = next(-0.05f, 1.1f);
            p.vx = next(-2.0f, 2.0f);
            p.vy = next(-2.0f, 2.0f);
            p.life = next(-0.3f, 1.0f);
            p.ang = next(-3.0f, 3.0f);
            p.size = next(0.003f, 0.06f);
            p.seed = next(0.0f, 97.0f);
            p.lifeS = 1.0f;
            p.z = next(-1.0f, 2.0f);
            p.tilt = next(-3.0f, 3.0f);
        }
        WritePieces(system, pieces, system.Current());
        return pieces;
    }
};

TEST_F(DebrisDraw, WithoutPiecesTheOutputComesThroughClampedToAlpha) {
    // Premultiplied colours, some above their alpha (invalid) to be clamped.
    Fill(debris_.EffectTarget(), [](float u, float v) {
        return Texel{u, 0.8f * v, 0.4f, 0.25f + 0.5f * u};
    });
    const std::vector<float> source = ReadFloats(debris_.EffectTarget());
    const std::vector<float> out = DrawInto(kWidth, kHeight, qvtest::kFragment);
    ASSERT_EQ(out.size(), source.size());
    for (size_t p = 0; p < out.size(); p += 4) {
        const float a = source[p + 3];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[p + c], std::min(source[p + c], a), 1.0f / 255) << "pixel " << p / 4 << " channel " << c;
        EXPECT_NEAR(out[p + 3], a, 1.0f / 255);
    }
}

TEST_F(DebrisDraw, OutputIsStretchedToTheHostViewport) {
    Fill(debris_.EffectTarget(), [](float, float) { return Texel{0.9f, 0.3f, 0.2f, 0.6f}; });
    const std::vector<float> out = DrawInto(3 * kWidth, 2 * kHeight, qvtest::kSolid);
    for (size_t p = 0; p < out.size(); p += 4) {
        EXPECT_NEAR(out[p + 0], 0.6f, 1.5f / 255);
        EXPECT_NEAR(out[p + 1], 0.3f, 1.5f / 255);
        EXPECT_NEAR(out[p + 2], 0.2f, 1.5f / 255);
        EXPECT_NEAR(out[p + 3], 0.6f, 1.5f / 255);
    }
}

TEST_F(DebrisDraw, BackPiecesHideBehindOpaqueOutputFrontPiecesCoverIt) {
    Fill(debris_.EffectTarget(), [](float, float) { return Texel{0.2f, 0.5f, 0.2f, 1.0f}; });
    const std::vector<float> source = ReadFloats(debris_.EffectTarget());
    const size_t centre = (static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4;

    CentrePiece(0.0f);
    const std::vector<float> behind = DrawInto(kWidth, kHeight, qvtest::kFragment);
    for (size_t i = 0; i < behind.size(); ++i)
        EXPECT_NEAR(behind[i], source[i], 0.5f / 255) << "value " << i;

    CentrePiece(-0.5f);
    const std::vector<float> front = DrawInto(kWidth, kHeight, qvtest::kFragment);
    EXPECT_GT(front[centre + 0], front[centre + 1] + 0.2f) << "red piece over green output";
    EXPECT_NEAR(front[centre + 3], 1.0f, 1.0f / 255);
    EXPECT_NEAR(front[0], source[0], 0.5f / 255);  // the corner is far from the piece

    // Over transparent output the back piece shows.
    Fill(debris_.EffectTarget(), [](float, float) { return Texel{0, 0, 0, 0}; });
    CentrePiece(0.0f);
    const std::vector<float> alone = DrawInto(kWidth, kHeight, qvtest::kFragment);
    EXPECT_GT(alone[centre + 3], 0.5f);
    EXPECT_GT(alone[centre + 0], alone[centre + 1] + 0.2f);
    for (size_t p = 0; p < alone.size(); p += 4)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(alone[p + c], alone[p + 3] + 0.5f / 255);
}

TEST_F(DebrisDraw, TileOfAPieceBornAtTheEdgeRepeatsTheEdgeTexels) {
    // The effect output changes only along x, so rows do not blend.
    Fill(debris_.EffectTarget(), [](float u, float) { return Texel{u, 1.0f - u, 0.5f, 1.0f}; });
    const std::vector<float> source = ReadFloats(debris_.EffectTarget());
    const float edgeRed = source[0];
    // Piece 13 (column 1, row 1 of the atlas) was just born on the left edge; piece 14 was not.
    std::vector<Piece> pieces(15);
    pieces[13].px = 0.0f;
    pieces[13].py = 0.5f;
    pieces[13].life = 1.0f;
    pieces[13].size = 0.2f;
    pieces[13].spawned = 1.0f;
    const int next = 1 - debris_.Current();
    WritePieces(pieces, next);
    Fill(debris_.Atlas(debris_.Current()), [](float, float) { return Texel{0, 0, 1, 1}; });

    debris_.Capture(quad_, Viewport{});
    ExpectHostState("the atlas pass");
    const std::vector<float> atlas = ReadFloats(debris_.Atlas(next));
    const float aspect = debris_.Aspect();
    auto texel = [&](int x, int y) { return &atlas[(static_cast<size_t>(y) * DebrisSystem::kAtlasWidth + x) * 4]; };
    int outside = 0, inside = 0;
    float lastInside = -1.0f;
    for (int ty = 0; ty < 32; ++ty)
        for (int tx = 0; tx < 32; ++tx) {
            const float* t = texel(32 + tx, 32 + ty);
            const float locX = (tx + 0.5f) / 16.0f - 1.0f;
            const float sampleX = locX * 0.2f / aspect;  // birth point x = 0
            if (sampleX < -0.5f / kWidth) {
                ++outside;
                EXPECT_NEAR(t[0], edgeRed, 0.5f / 255) << tx << "," << ty;
            } else if (sampleX > 0.5f / kWidth) {
                ++inside;
                EXPECT_GE(t[0], edgeRed - 0.5f / 255);
                if (ty == 0) {
                    EXPECT_GE(t[0], lastInside - 0.5f / 255);  // the ramp continues inside
                    lastInside = t[0];
                }
            }
        }
    EXPECT_GT(outside, 300);
    EXPECT_GT(inside, 300);
    EXPECT_GT(lastInside, edgeRed + 0.05f);
    // A tile whose piece was not born keeps the previous atlas.
    const float* kept = texel(2 * 32 + 5, 32 + 5);
    EXPECT_EQ(kept[0], 0.0f);
    EXPECT_EQ(kept[2], 1.0f);
}

// A piece low over the floor darkens the bottom strip under it where the output is not
// opaque; higher up it casts nothing.
TEST_F(DebrisDraw, FloorShadowUnderLowPieces) {
    const int width = 64, height = 36;
    struct Case {
        float y;
        bool shadow;
    };
    for (const Case c : {Case{0.17f, true}, Case{0.26f, false}}) {
        Piece p;
        p.px = 0.5f;
        p.py = c.y;
        p.life = 0.8f;
        p.size = 0.06f;
        p.lifeS = 1.0f;
        WritePieces({p});
        Fill(debris_.EffectTarget(), [](float, float) { return Texel{0, 0, 0, 0}; });
        const std::vector<float> clear = DrawInto(width, height, qvtest::kSolid);
        auto at = [&](const std::vector<float>& px, int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; };
        const float* under = at(clear, width / 2, 1);  // the floor line, 0.03 above the bottom
        if (c.shadow) {
            EXPECT_GT(under[3], 0.03f) << "y " << c.y;
            EXPECT_LT(under[0], 0.01f);  // a shadow is black
            EXPECT_LT(at(clear, width / 2 - 12, 1)[3], under[3]);  // soft, centred under the piece
        } else {
            EXPECT_EQ(under[3], 0.0f) << "y " << c.y;
        }
        EXPECT_EQ(at(clear, width / 2 + 24, 4)[3], 0.0f);  // above the strip, away from the piece

        Fill(debris_.EffectTarget(), [](float, float) { return Texel{0.3f, 0.3f, 0.3f, 1.0f}; });
        const std::vector<float> opaque = DrawInto(width, height, qvtest::kSolid);
        EXPECT_NEAR(at(opaque, width / 2, 0)[0], 0.3f, 1.0f / 255);
    }
}

// Many pieces of every material, front and back, young and melting, near the floor and at
// the edges: the culled draw pass (each cell's binned pieces, each pixel only pieces that can
// show there) gives exactly the picture of the pass that visits all 96 within their reach at
// every pixel. A float framebuffer keeps contributions far below one 8-bit step.
TEST_F(DebrisDraw, CulledDrawMatchesTheFullLoop) {
    const std::vector<Piece> pieces = ScatterPieces();
    debris_.SetMaterialCopies(false);  // one program for both: only the culling differs
    const int width = 2 * kWidth, height = 2 * kHeight;
    for (int material = 0; material < kDebrisMaterialCount; ++material) {
        debris_.SetCulling(false);
        const std::vector<float> full = DrawInto(width, height, material, GL_RGBA32F);
        debris_.SetCulling(true);
        const std::vector<float> binned = DrawInto(width, height, material, GL_RGBA32F);
        ASSERT_EQ(full.size(), binned.size());
        size_t differing = 0, changed = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            differing += full[i] != binned[i];
        }
        const std::vector<float> none = [&] {
            WritePieces({});
            std::vector<float> out = DrawInto(width, height, material, GL_RGBA32F);
            WritePieces(pieces);
            return out;
        }();
        for (size_t i = 0; i < full.size(); ++i)
            changed += full[i] != none[i];
        EXPECT_EQ(differing, 0u) << "material " << material;
        EXPECT_GT(changed, full.size() / 50) << "material " << material << ": the pieces hardly show";
    }
}

// The draw pass reads its pieces from its own uniform buffer: a host's uniform buffers (one
// on binding point 0, full of other values, bound whole or as a range; one bound as the generic
// buffer) change nothing in the picture and are bound as before afterwards, a range as that range.
TEST_F(DebrisDraw, HostUniformBuffersNeitherReachTheDrawNorLoseTheirBindings) {
    ScatterPieces();
    debris_.SetMaterialCopies(false);
    const int width = 2 * kWidth, height = 2 * kHeight;
    const std::vector<float> plain = DrawInto(width, height, qvtest::kGasFire, GL_RGBA32F);

    GLint alignment = 1;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    struct HostBinding {
        const char* label;
        GLint64 start;
        GLint64 size;  // 0: the whole buffer
    };
    const HostBinding cases[] = {{"whole buffer", 0, 0}, {"range", 4 * alignment, 1024}};
    for (const HostBinding& binding : cases) {
        GLuint host[2] = {0, 0};
        glGenBuffers(2, host);
        const std::vector<float> other(4096, 7.0f);
        glBindBuffer(GL_UNIFORM_BUFFER, host[0]);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(other.size() * sizeof(float)), other.data(),
                     GL_STATIC_DRAW);
        if (binding.size > 0)
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, host[0], static_cast<GLintptr>(binding.start),
                              static_cast<GLsizeiptr>(binding.size));
        else
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, host[0]);
        glBindBuffer(GL_UNIFORM_BUFFER, host[1]);
        auto target = qvhost::HostFramebuffer::Create(width, height, GL_RGBA32F);
        target.BindForFrame();
        debris_.Draw(kDebrisMaterials[qvtest::kGasFire], 1.0f / 60.0f, quad_, Viewport{0, 0, width, height});
        GLint generic = 0, indexed = 0;
        GLint64 start = -1, size = -1;
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &generic);
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &indexed);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &start);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &size);
        EXPECT_EQ(static_cast<GLuint>(generic), host[1]) << binding.label;
        EXPECT_EQ(static_cast<GLuint>(indexed), host[0]) << binding.label;
        EXPECT_EQ(start, binding.start) << binding.label;
        EXPECT_EQ(size, binding.size) << binding.label;
        EXPECT_EQ(target.ReadFloat(), plain) << binding.label;
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
        glDeleteBuffers(2, host);
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
    }
}

// The copy of the draw program built for a material draws the picture of the full program
// (to the last bit of a float), for every material.
TEST_F(DebrisDraw, MaterialCopiesDrawTheSamePictureAsTheFullProgram) {
    if (!debris_.MaterialCopiesEnabled())
        GTEST_SKIP() << "the driver builds no programs in the background: the full program always draws";
    ScatterPieces();
    const int width = 2 * kWidth, height = 2 * kHeight;
    for (int material = 0; material < kDebrisMaterialCount; ++material) {
        debris_.SetMaterialCopies(false);
        const std::vector<float> full = DrawInto(width, height, material, GL_RGBA32F);
        EXPECT_FALSE(debris_.LastDrawUsedMaterialCopy());
        debris_.SetMaterialCopies(true);
        std::vector<float> copy;
        for (int attempt = 0; attempt < 400 && !debris_.LastDrawUsedMaterialCopy(); ++attempt) {
            copy = DrawInto(width, height, material, GL_RGBA32F);
            if (!debris_.LastDrawUsedMaterialCopy())
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ASSERT_TRUE(debris_.LastDrawUsedMaterialCopy()) << "material " << material << ": the copy was never built";
        ASSERT_EQ(full.size(), copy.size());
        float largest = 0.0f;
        for (size_t i = 0; i < full.size(); ++i)
            largest = std::max(largest, std::fabs(full[i] - copy[i]));
        // The compiler may round a folded expression differently in the last bit.
        EXPECT_LE(largest, 1e-6f) << "material " << material;
    }
}

// A whole debris frame binds the textures of all its passes through one set (a texture left on
// its unit is not bound again): frames of changing materials give the state, the atlas and the
// picture of the same steps run one by one, each pass with its own set, and leave the context
// as the host handed it over (every unit unbound).
TEST_F(DebrisDraw, WholeFrameMatchesItsStepsRunOneByOne) {
    DebrisSystem steps;
    ASSERT_TRUE(steps.Ensure(kWidth, kHeight));
    Fill(mask_, [](float u, float v) {
        const float body = u > 0.3f && u < 0.7f && v > 0.2f && v < 0.9f ? 1.0f : 0.0f;
        return Texel{body, body, body, 1.0f};
    });
    Fill(motion_, [](float u, float) { return Texel{u > 0.3f && u < 0.7f ? 1.0f : 0.0f, 0, 0, 1}; });
    ScatterPieces();
    ScatterPieces(steps);
    debris_.SetMaterialCopies(false);
    steps.SetMaterialCopies(false);
    const int width = 2 * kWidth, height = 2 * kHeight;
    const Viewport viewport{0, 0, width, height};
    for (const int material : {qvtest::kGasFire, qvtest::kSparks, qvtest::kGasFire, qvtest::kFragment}) {
        auto whole = qvhost::HostFramebuffer::Create(width, height, GL_RGBA32F);
        whole.BindForFrame();
        const qvtesthost::HostBindings host = qvtesthost::CaptureHostBindings();
        debris_.RunFrame(fields_, Controls(1.0f), kDebrisMaterials[material], quad_, viewport);
        ExpectHostState("a whole debris frame", host);
        const std::vector<float> wholePicture = whole.ReadFloat();

        auto oneByOne = qvhost::HostFramebuffer::Create(width, height, GL_RGBA32F);
        oneByOne.BindForFrame();
        steps.AdvanceClocks(fields_.dt);
        steps.Simulate(fields_, Controls(1.0f), kDebrisMaterials[material], quad_, viewport);
        steps.Capture(quad_, viewport);
        steps.Flip();
        steps.Draw(kDebrisMaterials[material], fields_.dt, quad_, viewport);
        EXPECT_EQ(wholePicture, oneByOne.ReadFloat()) << "material " << material;
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});

        for (int row = 0; row < DebrisSystem::kRows; ++row)
            EXPECT_EQ(ReadFloats(debris_.StateRow(row, debris_.Current())), ReadFloats(steps.StateRow(row, steps.Current())))
                << "material " << material << ", state row " << row;
        EXPECT_EQ(ReadFloats(debris_.Atlas(debris_.Current())), ReadFloats(steps.Atlas(steps.Current())))
            << "material " << material;
    }
    steps.Release();
}

// The passes send a uniform only when its value changes: after a change of material the
// program draws that material's picture, as a new system does, and the first material's
// picture again when it comes back.
TEST_F(DebrisDraw, UniformValuesFollowAChangeOfMaterial) {
    ScatterPieces();
    debris_.SetMaterialCopies(false);
    const int width = 2 * kWidth, height = 2 * kHeight;
    const std::vector<float> gasFire = DrawInto(width, height, qvtest::kGasFire, GL_RGBA32F);
    const std::vector<float> sparks = DrawInto(width, height, qvtest::kSparks, GL_RGBA32F);
    EXPECT_NE(gasFire, sparks);
    EXPECT_EQ(DrawInto(width, height, qvtest::kGasFire, GL_RGBA32F), gasFire);

    DebrisSystem fresh;
    ASSERT_TRUE(fresh.Ensure(kWidth, kHeight));
    ScatterPieces(fresh);
    fresh.SetMaterialCopies(false);
    EXPECT_EQ(DrawInto(fresh, width, height, qvtest::kSparks, GL_RGBA32F), sparks);
    fresh.Release();
}

}  // namespace
