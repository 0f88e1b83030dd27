/*
 * Runs the debris on the GPU: the pieces' state lives in float textures, kept in two copies that
 * swap roles each frame. Ensure prepares programs, targets and sizes and has to succeed before
 * RunFrame. A frame then simulates from the current copy into the other, updates the tile atlas
 * the same way, flips, and draws from the new copy. Drawing first works out per-piece values in a
 * view pass, copies them into a uniform buffer, fills the bin texture when culling is on, and ends
 * with one quad in the host's framebuffer. The index cur_ ties these steps together.
 */
#include "debris/debris_system.h"

#include <array>
#include <cmath>

#include "shaders/debris_atlas.h"
#include "shaders/debris_bins.h"
#include "shaders/debris_draw.h"
#include "shaders/debris_sim.h"
#include "shaders/debris_view.h"
#include "shaders/pass_shaders.h"

namespace {

// EffectTarget returns a reference, so an object that outlives the call has to stand in when no
// effect target is held.
const RenderTarget kNoTarget;

// The draw program's only uniform block (DebrisView) keeps binding point 0, its default.
constexpr GLuint kViewBlockBinding = 0;
// Each view texel is four floats: 768 texels x 16 bytes = 12288 bytes.
constexpr GLsizeiptr kViewBufferBytes = DebrisSystem::kPieces * kDebrisViewRows * 4 * sizeof(float);
static_assert(DebrisSystem::kPieces * kDebrisViewRows == 768, "the draw shader's DebrisView array");

// The uniforms each pass sets, in the order of its names, and the units of its samplers. A debris
// frame binds its textures through one set on units 0 to 7: the effect output stays on 0 and the
// new state's rows on 2, 3, 5 and 6 for both the atlas and the view, so each is bound once, and
// each unit is unbound once at the end. No pass samples a unit that holds its own target.
enum SimUniform : size_t {
    kUseMotion, kDt, kAmount, kInertia, kSeed, kSimAspect, kG, kTau, kInherit, kPop, kSpin, kSimLife,
    kSizeMin, kSizeMax, kSpawn, kDrip, kTurb, kSizeBy, kRest, kFric, kCollide, kFloor, kStage
};
// Position links a name to its enumerator in SimUniform, so the two lists have to change together;
// the 23 also appears as DebrisUniforms<23> in Simulate.
constexpr std::array<const char*, 23> kSimNames = {
    "useMotion", "dt",    "amount", "inertia",  "seed",  "aspect", "mG",    "mTau",
    "mInherit",  "mPop",  "mSpin",  "mLife",    "mSizeMin", "mSizeMax", "mSpawn", "mDrip",
    "mTurb",     "mSizeBy", "mRest", "mFric",   "mCollide", "mFloor", "stage"};
constexpr std::array<SamplerUnit, 8> kSimSamplers = {{{"fxTex", 0}, {"s0Tex", 1}, {"s1Tex", 2}, {"s2Tex", 3},
                                                      {"physTex", 4}, {"fieldTex", 5}, {"motionTex", 6}, {"s3Tex", 7}}};

constexpr std::array<const char*, 1> kAtlasNames = {"aspect"};
constexpr std::array<SamplerUnit, 4> kAtlasSamplers = {{{"fxTex", 0}, {"prevAtlas", 1}, {"s0Tex", 2}, {"s2Tex", 5}}};

enum ViewUniform : size_t {
    kViewCulling, kViewAspect, kPtime, kLastDt, kViewLife, kViewStretch, kExpand, kTwinkle, kViewAdditive,
    kViewQuant, kFlutA, kFlutW, kViewShape
};
constexpr std::array<const char*, 13> kViewNames = {"culling", "aspect",  "ptime",     "lastDt", "mLife",
                                                    "mStretch", "mExpand", "mTwinkle", "mAdditive", "mQuant",
                                                    "mFlutA",  "mFlutW",  "mShape"};
constexpr std::array<SamplerUnit, 4> kViewSamplers = {{{"s0Tex", 2}, {"s1Tex", 3}, {"s2Tex", 5}, {"s3Tex", 6}}};

constexpr std::array<const char*, 2> kBinsNames = {"aspect", "grid"};
constexpr std::array<SamplerUnit, 1> kBinsSamplers = {{{"viewTex", 4}}};

enum DrawUniform : size_t { kDrawCulling, kDrawGrid, kDrawAspect, kDrawStretch, kDrawAdditive, kDrawQuant, kDrawShape };
constexpr std::array<const char*, 7> kDrawNames = {"culling", "grid", "aspect", "mStretch", "mAdditive", "mQuant", "mShape"};
constexpr std::array<SamplerUnit, 3> kDrawSamplers = {{{"fxTex", 0}, {"atlasTex", 1}, {"binTex", 7}}};

}  // namespace

const RenderTarget& DebrisSystem::EffectTarget() const {
    return effectTarget_ ? effectTarget_->target : kNoTarget;
}

float DebrisSystem::Seed() const {
    // 1 + 97 x fract(counter x golden ratio), the fraction exact in 32-bit integers (the view
    // pass's smallStepSeed): every frame a new seed, and always as small as in the first frames,
    // where the hashes' float fract keeps enough fraction bits.
    const uint32_t fraction = frameCounter_ * 2654435769u;
    // Dropping 8 bits leaves 24, which a float holds exactly. The seed runs from 1 to just under
    // 98: counter 1 gives a fraction of about 0.618 and a seed of about 60.95.
    return 1.0f + 97.0f * static_cast<float>(fraction >> 8) / 16777216.0f;
}

float DebrisSystem::Aspect() const {
    if (storedHeight_ < 1)
        return 1.7778f;
    return static_cast<float>(storedWidth_) / static_cast<float>(storedHeight_);
}

bool DebrisSystem::CompilePrograms() {
    if (simProgram_.IsReady() && drawProgram_.IsReady() && atlasProgram_.IsReady() && viewProgram_.IsReady() &&
        binsProgram_.IsReady())
        return true;
    // After a failure later calls make no new attempt; Release clears the flag and allows another.
    if (compileFailed_)
        return false;
    // Compile all of them even after one fails, so every error is reported.
    bool ok = simProgram_.Compile(kQuadVS, "", kDebrisSimFS);
    ok = drawProgram_.Compile(kQuadVS, "", kDebrisDrawFS) && ok;
    ok = atlasProgram_.Compile(kQuadVS, "", kDebrisAtlasFS) && ok;
    ok = viewProgram_.Compile(kQuadVS, "", kDebrisViewFS) && ok;
    ok = binsProgram_.Compile(kQuadVS, "", kDebrisBinsFS) && ok;
    // Configure only stores the switch and the texts; no copy is built until Find asks for one.
    // The draw text is the one the full program uses, so a copy differs just in its constants.
    materialPrograms_.Configure(ok && ShaderProgram::DriverCompilesInParallel(), kQuadVS, kDebrisDrawFS);
    if (!ok) {
        ReleasePrograms();
        compileFailed_ = true;
    }
    return ok;
}

bool DebrisSystem::CreateStateTargets() {
    bool ok = true;
    for (auto& copy : state_)
        for (RenderTarget& row : copy)
            ok = ok && row.Create(kPieces, 1, GL_RGBA32F);
    for (RenderTarget& atlas : atlas_)
        ok = ok && atlas.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8);
    ok = ok && view_.Create(kPieces, kDebrisViewRows, GL_RGBA32F);
    ok = ok && bins_.Create(kBinColumns, kBinRows, GL_RGBA32F);
    if (ok) {
        glGenBuffers(1, &viewBuffer_);
        ok = viewBuffer_ != 0;
    }
    if (ok) {
        GLint saved = 0;
        // The host may have a buffer bound here, so its binding is put back once the storage is
        // allocated. The copy-write target leaves the other buffer bindings alone.
        glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &saved);
        glBindBuffer(GL_COPY_WRITE_BUFFER, viewBuffer_);
        glBufferData(GL_COPY_WRITE_BUFFER, kViewBufferBytes, nullptr, GL_STREAM_COPY);
        glBindBuffer(GL_COPY_WRITE_BUFFER, static_cast<GLuint>(saved));
    }
    // Nothing half made stays behind, which lets Ensure test one target to know about all.
    if (!ok) {
        ReleaseStateTargets();
        return false;
    }
    // All pieces start dead; tiles start transparent.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Viewport hostViewport{viewport[0], viewport[1], viewport[2], viewport[3]};
    for (auto& copy : state_)
        for (RenderTarget& row : copy)
            ClearTarget(row, hostViewport);
    for (RenderTarget& atlas : atlas_)
        ClearTarget(atlas, hostViewport);
    return true;
}

void DebrisSystem::ReleaseStateTargets() {
    for (auto& copy : state_)
        for (RenderTarget& row : copy)
            row.Release();
    for (RenderTarget& atlas : atlas_)
        atlas.Release();
    view_.Release();
    bins_.Release();
    if (viewBuffer_ != 0)
        glDeleteBuffers(1, &viewBuffer_);
    // Zero marks the buffer as gone, so releasing again does not delete a name that OpenGL may
    // have given out anew.
    viewBuffer_ = 0;
}

void DebrisSystem::ReleasePrograms() {
    simProgram_.Release();
    drawProgram_.Release();
    materialPrograms_.Release();
    atlasProgram_.Release();
    viewProgram_.Release();
    binsProgram_.Release();
    // Stored uniform locations belong to the released programs; a program linked later may number
    // them differently, so they have to be looked up again.
    simUniforms_.Forget();
    atlasUniforms_.Forget();
    viewUniforms_.Forget();
    binsUniforms_.Forget();
    for (auto& uniforms : drawUniforms_)
        uniforms.Forget();
    materialHold_.Forget();
}

bool DebrisSystem::Ensure(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    if (!CompilePrograms())
        return false;
    if (!AcquirePoolTarget(effectTarget_, width, height))
        return false;
    // One state row stands for all state targets, since CreateStateTargets either makes the whole
    // set or releases it.
    if (storedWidth_ == width && storedHeight_ == height && state_[0][0].Exists())
        return true;
    // The state, atlas, view and bin targets have fixed sizes, so a resize such as 1280x720 to
    // 1920x1080 keeps the living pieces and makes none of these anew.
    if (!state_[0][0].Exists()) {
        if (!CreateStateTargets())
            return false;
        cur_ = 0;
    }
    storedWidth_ = width;
    storedHeight_ = height;
    return true;
}

void DebrisSystem::Release() {
    ReleasePrograms();
    compileFailed_ = false;
    ReleasePoolTarget(effectTarget_);
    ReleaseStateTargets();
    storedWidth_ = 0;
    storedHeight_ = 0;
}

void DebrisSystem::AdvanceClocks(float dt) {
    // Wraps instead of growing: 4095.99 + 0.02 becomes 0.01.
    particleClock_ = std::fmod(particleClock_ + dt, 4096.0);  // in double: even steps late in the period
    ++frameCounter_;  // unsigned: wraps
}

void DebrisSystem::RunFrame(const DebrisFields& fields, const DebrisControls& controls,
                            const DebrisMaterial& material, const FullscreenQuad& quad, const Viewport& hostViewport) {
    // Leaving before the clocks advance means a skipped frame uses up neither time nor a seed.
    if (!Ready())
        return;
    AdvanceClocks(fields.dt);
    TextureUnitSet textures;
    // The passes share this local set through the member pointer, which is cleared before the
    // return because the set dies with the function.
    frameTextures_ = &textures;
    Simulate(fields, controls, material, quad, hostViewport);
    Capture(quad, hostViewport);
    // Simulate and Capture write copy 1 - cur_ and Draw reads copy cur_, so the flip between them
    // is what brings the new state to the screen. Flipping earlier would make Capture read the
    // wrong copy.
    Flip();
    Draw(material, fields.dt, quad, hostViewport);
    frameTextures_ = nullptr;
}

void DebrisSystem::Simulate(const DebrisFields& fields, const DebrisControls& controls,
                            const DebrisMaterial& material, const FullscreenQuad& quad, const Viewport& hostViewport) {
    const float aspect = Aspect();
    // One seed serves all four passes: each repeats the full computation, so a different seed per
    // pass would give rows that do not belong together.
    const float seed = Seed();
    // A preset can switch collisions off by itself: preset 6 has strength 0, so the product is 0
    // whatever the control says.
    const float collide = EffectiveCollide(material, controls);
    // Four passes, one per state row; each computes the whole new state and keeps its row.
    simUniforms_.Resolve(simProgram_, kSimNames, kSimSamplers);
    DebrisUniforms<23>& u = simUniforms_;
    TextureUnitSet own;
    // Reads the rows of cur_ and writes those of 1 - cur_, as OpenGL leaves sampling a texture
    // while drawing into it undefined.
    RunPassIntoEach(
        frameTextures_ ? *frameTextures_ : own, simProgram_,
        {&state_[1 - cur_][0], &state_[1 - cur_][1], &state_[1 - cur_][2], &state_[1 - cur_][3]}, quad,
        hostViewport,
        {{0, EffectTarget().texture, nullptr},
         {1, state_[cur_][0].texture, nullptr},
         {2, state_[cur_][1].texture, nullptr},
         {3, state_[cur_][2].texture, nullptr},
         {4, fields.physics, nullptr},
         {5, fields.mask, nullptr},
         {6, fields.motion, nullptr},
         {7, state_[cur_][3].texture, nullptr}},
        [&](ShaderProgram&) {
            u.Set(kUseMotion, fields.useMotion ? 1.0f : 0.0f);
            u.Set(kDt, fields.dt);
            u.Set(kAmount, controls.amount);
            u.Set(kInertia, controls.inertia);
            u.Set(kSeed, seed);
            u.Set(kSimAspect, aspect);
            u.Set(kG, material.mG);
            u.Set(kTau, material.mTau);
            u.Set(kInherit, material.mInherit);
            u.Set(kPop, material.mPop);
            u.Set(kSpin, material.mSpin);
            u.Set(kSimLife, material.mLife);
            u.Set(kSizeMin, material.mSizeMin);
            u.Set(kSizeMax, material.mSizeMax);
            u.Set(kSpawn, material.mSpawn);
            u.Set(kDrip, material.mDrip);
            u.Set(kTurb, material.mTurb);
            u.Set(kSizeBy, material.mSizeBy);
            u.Set(kRest, material.mRest);
            u.Set(kFric, material.mFric);
            u.Set(kCollide, collide);
            u.Set(kFloor, controls.ground);
        },
        [&](ShaderProgram&, size_t stage) { u.Set(kStage, static_cast<float>(stage)); });
}

void DebrisSystem::Capture(const FullscreenQuad& quad, const Viewport& hostViewport) {
    // Simulate has just written this copy and the tiles have to go with its pieces, so Capture
    // runs after Simulate and before the flip.
    const int next = 1 - cur_;
    atlasUniforms_.Resolve(atlasProgram_, kAtlasNames, kAtlasSamplers);
    TextureUnitSet own;
    RunPass(frameTextures_ ? *frameTextures_ : own, atlasProgram_, atlas_[next], quad, hostViewport,
            {{0, EffectTarget().texture, nullptr},
             {1, atlas_[cur_].texture, nullptr},
             {2, state_[next][0].texture, nullptr},
             {5, state_[next][2].texture, nullptr}},
            [&](ShaderProgram&) { atlasUniforms_.Set(0, Aspect()); });
}

void DebrisSystem::Draw(const DebrisMaterial& material, float lastDt, const FullscreenQuad& quad,
                        const Viewport& hostViewport) {
    const float aspect = Aspect();
    // What the draw needs of each piece apart from the pixel, once per piece.
    viewUniforms_.Resolve(viewProgram_, kViewNames, kViewSamplers);
    DebrisUniforms<13>& v = viewUniforms_;
    TextureUnitSet own;
    TextureUnitSet& textures = frameTextures_ ? *frameTextures_ : own;
    RunPass(textures, viewProgram_, view_, quad, hostViewport,
            {{2, state_[cur_][0].texture, nullptr},
             {3, state_[cur_][1].texture, nullptr},
             {5, state_[cur_][2].texture, nullptr},
             {6, state_[cur_][3].texture, nullptr}},
            [&](ShaderProgram&) {
                v.Set(kViewCulling, culling_ ? 1.0f : 0.0f);
                v.Set(kViewAspect, aspect);
                v.Set(kPtime, ParticleClock());
                v.Set(kLastDt, lastDt);
                v.Set(kViewLife, material.mLife);
                v.Set(kViewStretch, material.mStretch);
                v.Set(kExpand, material.mExpand);
                v.Set(kTwinkle, material.mTwinkle);
                v.Set(kViewAdditive, material.mAdditive);
                v.Set(kViewQuant, material.mQuant);
                v.Set(kFlutA, material.mFlutA);
                v.Set(kFlutW, material.mFlutW);
                v.Set(kViewShape, material.mShape);
            });
    {
        // Copied on the GPU into the draw pass's uniform block: no frame waits for a read.
        ffglex::ScopedFramebufferBinding read(view_.framebuffer);
        // With a pack buffer bound, glReadPixels takes its pointer as an offset, so nullptr writes
        // from the buffer's first byte.
        ffglex::ScopedPixelPackBuffer pack(viewBuffer_);
        glReadPixels(0, 0, kPieces, kDebrisViewRows, GL_RGBA, GL_FLOAT, nullptr);
    }
    // Bins are computed from the view texture, so this pass has to follow the view pass. Without
    // culling it is skipped, and the draw shader gets a culling value of 0.
    if (culling_) {
        binsUniforms_.Resolve(binsProgram_, kBinsNames, kBinsSamplers);
        RunPass(textures, binsProgram_, bins_, quad, hostViewport, {{4, view_.texture, nullptr}}, [&](ShaderProgram&) {
            binsUniforms_.Set(0, aspect);
            binsUniforms_.Set(1, static_cast<float>(kBinColumns), static_cast<float>(kBinRows));
        });
    }

    // Into the framebuffer the host bound; the shader composites, so no blend state is set.
    const int preset = DebrisPresetIndex(material);
    if (!pacingClock_)
        stepClock_.Step(lastDt);
    const ClockDistance& clock = pacingClock_ ? *pacingClock_ : stepClock_;
    // A gap in drawn frames breaks the hold: last drawn at frame 41 and now at 43, the material
    // starts from nothing again.
    if (clock.Frames() != lastDrawFrame_ + 1)
        materialHold_.Forget();
    lastDrawFrame_ = clock.Frames();
    // Shifted by one so that -1, for values that match no preset, becomes key 0 and the presets
    // take 1 to 10.
    const double held = materialHold_.Held(static_cast<uint64_t>(preset + 1), clock.Travelled());
    BuildBudget unpaced;
    // Null, because copies are off, not ready or the values are no preset, leads to the full
    // program, so the pieces are drawn either way.
    ShaderProgram* copy = materialCopies_ ? materialPrograms_.Find(material, held, clock.Travelled(),
                                                                   buildBudget_ ? *buildBudget_ : unpaced)
                                          : nullptr;
    ShaderProgram& draw = copy ? *copy : drawProgram_;
    lastDrawUsedMaterialCopy_ = copy != nullptr;
    // A copy is always the same material's: its locations stay resolved from frame to frame.
    DebrisUniforms<7>& d = drawUniforms_[copy ? static_cast<size_t>(preset) : kDebrisMaterialCount];
    // Slots 0 to 9 of drawUniforms_ serve the copies and slot 10 the full program, since each
    // program has locations of its own.
    d.Resolve(draw, kDrawNames, kDrawSamplers);
    hostViewport.Apply();
    ffglex::ScopedShaderBinding shader(draw.Program());
    textures.Bind(draw, 0, EffectTarget().texture, nullptr);
    textures.Bind(draw, 1, atlas_[cur_].texture, nullptr);
    textures.Bind(draw, 7, bins_.texture, nullptr);
    // The block reads what glReadPixels wrote above; OpenGL keeps the two in order, so no explicit
    // wait is needed.
    ffglex::ScopedUniformBufferBase viewBlock(kViewBlockBinding, viewBuffer_);
    d.Set(kDrawCulling, culling_ ? 1.0f : 0.0f);
    d.Set(kDrawGrid, static_cast<float>(kBinColumns), static_cast<float>(kBinRows));
    d.Set(kDrawAspect, aspect);
    d.Set(kDrawStretch, material.mStretch);  // a copy has constants: these have no effect
    d.Set(kDrawAdditive, material.mAdditive);
    d.Set(kDrawQuant, material.mQuant);
    d.Set(kDrawShape, material.mShape);
    quad.Draw();
}
