#include "debris/debris_system.h"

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
static_assert(DebrisSystem::kPieces * kDebrisViewRows == 864, "the draw shader's DebrisView array");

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
    RunPassIntoEach(
        simProgram_,
        {&state_[1 - cur_][0], &state_[1 - cur_][1], &state_[1 - cur_][2], &state_[1 - cur_][3]}, quad,
        hostViewport,
        {{0, EffectTarget().texture, "fxTex"},
         {1, state_[cur_][0].texture, "s0Tex"},
         {2, state_[cur_][1].texture, "s1Tex"},
         {3, state_[cur_][2].texture, "s2Tex"},
         {4, fields.physics, "physTex"},
         {5, fields.mask, "fieldTex"},
         {6, fields.motion, "motionTex"},
         {7, state_[cur_][3].texture, "s3Tex"}},
        [&](ShaderProgram& p) {
            p.SetUniform("useMotion", fields.useMotion ? 1.0f : 0.0f);
            p.SetUniform("dt", fields.dt);
            p.SetUniform("amount", controls.amount);
            p.SetUniform("inertia", controls.inertia);
            p.SetUniform("seed", seed);
            p.SetUniform("aspect", aspect);
            p.SetUniform("mG", material.mG);
            p.SetUniform("mTau", material.mTau);
            p.SetUniform("mInherit", material.mInherit);
            p.SetUniform("mPop", material.mPop);
            p.SetUniform("mSpin", material.mSpin);
            p.SetUniform("mLife", material.mLife);
            p.SetUniform("mSizeMin", material.mSizeMin);
            p.SetUniform("mSizeMax", material.mSizeMax);
            p.SetUniform("mSpawn", material.mSpawn);
            p.SetUniform("mDrip", material.mDrip);
            p.SetUniform("mTurb", material.mTurb);
            p.SetUniform("mSizeBy", material.mSizeBy);
            p.SetUniform("mRest", material.mRest);
            p.SetUniform("mFric", material.mFric);
            p.SetUniform("mCollide", collide);
            p.SetUniform("mFloor", controls.ground);
        },
        [](ShaderProgram& p, size_t stage) { p.SetUniform("stage", static_cast<float>(stage)); });
}

void DebrisSystem::Capture(const FullscreenQuad& quad, const Viewport& hostViewport) {
    const int next = 1 - cur_;
    RunPass(atlasProgram_, atlas_[next], quad, hostViewport,
            {{0, EffectTarget().texture, "fxTex"},
             {1, atlas_[cur_].texture, "prevAtlas"},
             {2, state_[next][0].texture, "s0Tex"},
             {3, state_[next][2].texture, "s2Tex"}},
            [&](ShaderProgram& p) { p.SetUniform("aspect", Aspect()); });
}

void DebrisSystem::Draw(const DebrisMaterial& material, float lastDt, const FullscreenQuad& quad,
                        const Viewport& hostViewport) {
    const float aspect = Aspect();
    // What the draw needs of each piece apart from the pixel, once per piece.
    RunPass(viewProgram_, view_, quad, hostViewport,
            {{0, state_[cur_][0].texture, "s0Tex"},
             {1, state_[cur_][1].texture, "s1Tex"},
             {2, state_[cur_][2].texture, "s2Tex"},
             {3, state_[cur_][3].texture, "s3Tex"}},
            [&](ShaderProgram& p) {
                p.SetUniform("culling", culling_ ? 1.0f : 0.0f);
                p.SetUniform("aspect", aspect);
                p.SetUniform("ptime", ParticleClock());
                p.SetUniform("lastDt", lastDt);
                p.SetUniform("mLife", material.mLife);
                p.SetUniform("mStretch", material.mStretch);
                p.SetUniform("mExpand", material.mExpand);
                p.SetUniform("mTwinkle", material.mTwinkle);
                p.SetUniform("mAdditive", material.mAdditive);
                p.SetUniform("mQuant", material.mQuant);
                p.SetUniform("mFlutA", material.mFlutA);
                p.SetUniform("mFlutW", material.mFlutW);
                glUniform1i(p.UniformLocation("mShape"), material.mShape);
            });
    {
        // Copied on the GPU into the draw pass's uniform block: no frame waits for a read.
        ffglex::ScopedFramebufferBinding read(view_.framebuffer);
        ffglex::ScopedPixelPackBuffer pack(viewBuffer_);
        glReadPixels(0, 0, kPieces, kDebrisViewRows, GL_RGBA, GL_FLOAT, nullptr);
    }
    if (culling_) {
        RunPass(binsProgram_, bins_, quad, hostViewport, {{0, view_.texture, "viewTex"}}, [&](ShaderProgram& p) {
            p.SetUniform("aspect", aspect);
            p.SetUniform("grid", static_cast<float>(kBinColumns), static_cast<float>(kBinRows));
        });
    }

    // Into the framebuffer the host bound; the shader composites, so no blend state is set.
    ShaderProgram* copy = materialCopies_ ? materialPrograms_.Find(material) : nullptr;
    ShaderProgram& draw = copy ? *copy : drawProgram_;
    lastDrawUsedMaterialCopy_ = copy != nullptr;
    hostViewport.Apply();
    ffglex::ScopedShaderBinding shader(draw.Program());
    TextureUnitSet textures;
    textures.Bind(draw, 0, EffectTarget().texture, "fxTex");
    textures.Bind(draw, 1, atlas_[cur_].texture, "atlasTex");
    textures.Bind(draw, 3, bins_.texture, "binTex");
    ffglex::ScopedUniformBufferBase viewBlock(kViewBlockBinding, viewBuffer_);
    draw.SetUniform("culling", culling_ ? 1.0f : 0.0f);
    draw.SetUniform("grid", static_cast<float>(kBinColumns), static_cast<float>(kBinRows));
    draw.SetUniform("aspect", aspect);
    draw.SetUniform("mStretch", material.mStretch);
    draw.SetUniform("mAdditive", material.mAdditive);
    draw.SetUniform("mQuant", material.mQuant);
    glUniform1i(draw.UniformLocation("mShape"), material.mShape);  // a copy has constants: no effect
    quad.Draw();
}
