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

const RenderTarget kNoTarget;

// The draw program's only uniform block (DebrisView) keeps binding point 0, its default.
constexpr GLuint kViewBlockBinding = 0;
constexpr GLsizeiptr kViewBufferBytes = DebrisSystem::kPieces * kDebrisViewRows * 4 * sizeof(float);
static_assert(DebrisSystem::kPieces * kDebrisViewRows == 768, "the draw shader's DebrisView array");

// The uniforms each pass sets, in the order of its names, and the units of its samplers.
enum SimUniform : size_t {
    kUseMotion, kDt, kAmount, kInertia, kSeed, kSimAspect, kG, kTau, kInherit, kPop, kSpin, kSimLife,
    kSizeMin, kSizeMax, kSpawn, kDrip, kTurb, kSizeBy, kRest, kFric, kCollide, kFloor, kStage
};
constexpr std::array<const char*, 23> kSimNames = {
    "useMotion", "dt",    "amount", "inertia",  "seed",  "aspect", "mG",    "mTau",
    "mInherit",  "mPop",  "mSpin",  "mLife",    "mSizeMin", "mSizeMax", "mSpawn", "mDrip",
    "mTurb",     "mSizeBy", "mRest", "mFric",   "mCollide", "mFloor", "stage"};
constexpr std::array<SamplerUnit, 8> kSimSamplers = {{{"fxTex", 0}, {"s0Tex", 1}, {"s1Tex", 2}, {"s2Tex", 3},
                                                      {"physTex", 4}, {"fieldTex", 5}, {"motionTex", 6}, {"s3Tex", 7}}};

constexpr std::array<const char*, 1> kAtlasNames = {"aspect"};
constexpr std::array<SamplerUnit, 4> kAtlasSamplers = {{{"fxTex", 0}, {"prevAtlas", 1}, {"s0Tex", 2}, {"s2Tex", 3}}};

enum ViewUniform : size_t {
    kViewCulling, kViewAspect, kPtime, kLastDt, kViewLife, kViewStretch, kExpand, kTwinkle, kViewAdditive,
    kViewQuant, kFlutA, kFlutW, kViewShape
};
constexpr std::array<const char*, 13> kViewNames = {"culling", "aspect",  "ptime",     "lastDt", "mLife",
                                                    "mStretch", "mExpand", "mTwinkle", "mAdditive", "mQuant",
                                                    "mFlutA",  "mFlutW",  "mShape"};
constexpr std::array<SamplerUnit, 4> kViewSamplers = {{{"s0Tex", 0}, {"s1Tex", 1}, {"s2Tex", 2}, {"s3Tex", 3}}};

constexpr std::array<const char*, 2> kBinsNames = {"aspect", "grid"};
constexpr std::array<SamplerUnit, 1> kBinsSamplers = {{{"viewTex", 0}}};

enum DrawUniform : size_t { kDrawCulling, kDrawGrid, kDrawAspect, kDrawStretch, kDrawAdditive, kDrawQuant, kDrawShape };
constexpr std::array<const char*, 7> kDrawNames = {"culling", "grid", "aspect", "mStretch", "mAdditive", "mQuant", "mShape"};
constexpr std::array<SamplerUnit, 3> kDrawSamplers = {{{"fxTex", 0}, {"atlasTex", 1}, {"binTex", 3}}};

}  // namespace

const RenderTarget& DebrisSystem::EffectTarget() const {
    return effectTarget_ ? effectTarget_->target : kNoTarget;
}

float DebrisSystem::Seed() const {
    // 1 + 97 x fract(counter x golden ratio), the fraction exact in 32-bit integers (the view
    // pass's smallStepSeed): every frame a new seed, and always as small as in the first frames,
    // where the hashes' float fract keeps enough fraction bits.
    const uint32_t fraction = frameCounter_ * 2654435769u;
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
    if (compileFailed_)
        return false;
    // Compile all of them even after one fails, so every error is reported.
    bool ok = simProgram_.Compile(kQuadVS, "", kDebrisSimFS);
    ok = drawProgram_.Compile(kQuadVS, "", kDebrisDrawFS) && ok;
    ok = atlasProgram_.Compile(kQuadVS, "", kDebrisAtlasFS) && ok;
    ok = viewProgram_.Compile(kQuadVS, "", kDebrisViewFS) && ok;
    ok = binsProgram_.Compile(kQuadVS, "", kDebrisBinsFS) && ok;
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
        glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &saved);
        glBindBuffer(GL_COPY_WRITE_BUFFER, viewBuffer_);
        glBufferData(GL_COPY_WRITE_BUFFER, kViewBufferBytes, nullptr, GL_STREAM_COPY);
        glBindBuffer(GL_COPY_WRITE_BUFFER, static_cast<GLuint>(saved));
    }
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
    viewBuffer_ = 0;
}

void DebrisSystem::ReleasePrograms() {
    simProgram_.Release();
    drawProgram_.Release();
    materialPrograms_.Release();
    atlasProgram_.Release();
    viewProgram_.Release();
    binsProgram_.Release();
    simUniforms_.Forget();
    atlasUniforms_.Forget();
    viewUniforms_.Forget();
    binsUniforms_.Forget();
    for (auto& uniforms : drawUniforms_)
        uniforms.Forget();
}

bool DebrisSystem::Ensure(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    if (!CompilePrograms())
        return false;
    if (!AcquirePoolTarget(effectTarget_, width, height))
        return false;
    if (storedWidth_ == width && storedHeight_ == height && state_[0][0].Exists())
        return true;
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
    particleClock_ = std::fmod(particleClock_ + dt, 4096.0);  // in double: even steps late in the period
    ++frameCounter_;  // unsigned: wraps
}

void DebrisSystem::RunFrame(const DebrisFields& fields, const DebrisControls& controls,
                            const DebrisMaterial& material, const FullscreenQuad& quad, const Viewport& hostViewport) {
    if (!Ready())
        return;
    AdvanceClocks(fields.dt);
    Simulate(fields, controls, material, quad, hostViewport);
    Capture(quad, hostViewport);
    Flip();
    Draw(material, fields.dt, quad, hostViewport);
}

void DebrisSystem::Simulate(const DebrisFields& fields, const DebrisControls& controls,
                            const DebrisMaterial& material, const FullscreenQuad& quad, const Viewport& hostViewport) {
    const float aspect = Aspect();
    const float seed = Seed();
    const float collide = EffectiveCollide(material, controls);
    // Four passes, one per state row; each computes the whole new state and keeps its row.
    simUniforms_.Resolve(simProgram_.Program(), kSimNames, kSimSamplers);
    const DebrisUniforms<23>& u = simUniforms_;
    RunPassIntoEach(
        simProgram_,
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
            glUniform1f(u[kUseMotion], fields.useMotion ? 1.0f : 0.0f);
            glUniform1f(u[kDt], fields.dt);
            glUniform1f(u[kAmount], controls.amount);
            glUniform1f(u[kInertia], controls.inertia);
            glUniform1f(u[kSeed], seed);
            glUniform1f(u[kSimAspect], aspect);
            glUniform1f(u[kG], material.mG);
            glUniform1f(u[kTau], material.mTau);
            glUniform1f(u[kInherit], material.mInherit);
            glUniform1f(u[kPop], material.mPop);
            glUniform1f(u[kSpin], material.mSpin);
            glUniform1f(u[kSimLife], material.mLife);
            glUniform1f(u[kSizeMin], material.mSizeMin);
            glUniform1f(u[kSizeMax], material.mSizeMax);
            glUniform1f(u[kSpawn], material.mSpawn);
            glUniform1f(u[kDrip], material.mDrip);
            glUniform1f(u[kTurb], material.mTurb);
            glUniform1f(u[kSizeBy], material.mSizeBy);
            glUniform1f(u[kRest], material.mRest);
            glUniform1f(u[kFric], material.mFric);
            glUniform1f(u[kCollide], collide);
            glUniform1f(u[kFloor], controls.ground);
        },
        [&](ShaderProgram&, size_t stage) { glUniform1f(u[kStage], static_cast<float>(stage)); });
}

void DebrisSystem::Capture(const FullscreenQuad& quad, const Viewport& hostViewport) {
    const int next = 1 - cur_;
    atlasUniforms_.Resolve(atlasProgram_.Program(), kAtlasNames, kAtlasSamplers);
    RunPass(atlasProgram_, atlas_[next], quad, hostViewport,
            {{0, EffectTarget().texture, nullptr},
             {1, atlas_[cur_].texture, nullptr},
             {2, state_[next][0].texture, nullptr},
             {3, state_[next][2].texture, nullptr}},
            [&](ShaderProgram&) { glUniform1f(atlasUniforms_[0], Aspect()); });
}

void DebrisSystem::Draw(const DebrisMaterial& material, float lastDt, const FullscreenQuad& quad,
                        const Viewport& hostViewport) {
    const float aspect = Aspect();
    // What the draw needs of each piece apart from the pixel, once per piece.
    viewUniforms_.Resolve(viewProgram_.Program(), kViewNames, kViewSamplers);
    const DebrisUniforms<13>& v = viewUniforms_;
    RunPass(viewProgram_, view_, quad, hostViewport,
            {{0, state_[cur_][0].texture, nullptr},
             {1, state_[cur_][1].texture, nullptr},
             {2, state_[cur_][2].texture, nullptr},
             {3, state_[cur_][3].texture, nullptr}},
            [&](ShaderProgram&) {
                glUniform1f(v[kViewCulling], culling_ ? 1.0f : 0.0f);
                glUniform1f(v[kViewAspect], aspect);
                glUniform1f(v[kPtime], ParticleClock());
                glUniform1f(v[kLastDt], lastDt);
                glUniform1f(v[kViewLife], material.mLife);
                glUniform1f(v[kViewStretch], material.mStretch);
                glUniform1f(v[kExpand], material.mExpand);
                glUniform1f(v[kTwinkle], material.mTwinkle);
                glUniform1f(v[kViewAdditive], material.mAdditive);
                glUniform1f(v[kViewQuant], material.mQuant);
                glUniform1f(v[kFlutA], material.mFlutA);
                glUniform1f(v[kFlutW], material.mFlutW);
                glUniform1i(v[kViewShape], material.mShape);
            });
    {
        // Copied on the GPU into the draw pass's uniform block: no frame waits for a read.
        ffglex::ScopedFramebufferBinding read(view_.framebuffer);
        ffglex::ScopedPixelPackBuffer pack(viewBuffer_);
        glReadPixels(0, 0, kPieces, kDebrisViewRows, GL_RGBA, GL_FLOAT, nullptr);
    }
    if (culling_) {
        binsUniforms_.Resolve(binsProgram_.Program(), kBinsNames, kBinsSamplers);
        RunPass(binsProgram_, bins_, quad, hostViewport, {{0, view_.texture, nullptr}}, [&](ShaderProgram&) {
            glUniform1f(binsUniforms_[0], aspect);
            glUniform2f(binsUniforms_[1], static_cast<float>(kBinColumns), static_cast<float>(kBinRows));
        });
    }

    // Into the framebuffer the host bound; the shader composites, so no blend state is set.
    ShaderProgram* copy = materialCopies_ ? materialPrograms_.Find(material) : nullptr;
    ShaderProgram& draw = copy ? *copy : drawProgram_;
    lastDrawUsedMaterialCopy_ = copy != nullptr;
    // A copy is always the same material's: its locations stay resolved from frame to frame.
    DebrisUniforms<7>& d = drawUniforms_[copy ? static_cast<size_t>(DebrisPresetIndex(material)) : kDebrisMaterialCount];
    d.Resolve(draw.Program(), kDrawNames, kDrawSamplers);
    hostViewport.Apply();
    ffglex::ScopedShaderBinding shader(draw.Program());
    TextureUnitSet textures;
    textures.Bind(draw, 0, EffectTarget().texture, nullptr);
    textures.Bind(draw, 1, atlas_[cur_].texture, nullptr);
    textures.Bind(draw, 3, bins_.texture, nullptr);
    ffglex::ScopedUniformBufferBase viewBlock(kViewBlockBinding, viewBuffer_);
    glUniform1f(d[kDrawCulling], culling_ ? 1.0f : 0.0f);
    glUniform2f(d[kDrawGrid], static_cast<float>(kBinColumns), static_cast<float>(kBinRows));
    glUniform1f(d[kDrawAspect], aspect);
    glUniform1f(d[kDrawStretch], material.mStretch);  // a copy has constants: these have no effect
    glUniform1f(d[kDrawAdditive], material.mAdditive);
    glUniform1f(d[kDrawQuant], material.mQuant);
    glUniform1i(d[kDrawShape], material.mShape);
    quad.Draw();
}
