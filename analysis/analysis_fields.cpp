/*
 * Allocates, clears and frees the field-size textures, the output sets that let one pass draw into
 * several of them, and the buffer of indirect draw commands. Ensure rebuilds everything for a new
 * size and records that size last, so an early return leaves 0 x 0 behind and the next call starts
 * over. Textures are made before the output sets that point at them, and the warm-up counters and
 * the clock restart with the new contents.
 */
#include "analysis/analysis_fields.h"

#include "analysis/analysis_controls.h"
#include "shaders/physics_shaders.h"

#include <cstdint>

namespace {

bool Recreate(RenderTarget& target, int width, int height, GLint format = GL_RGBA16F) {
    target.Release();
    return target.Create(width, height, format);
}

// Going back to index 0 makes the state after a rebuild independent of how often the old pair was
// flipped.
bool Recreate(TargetPair& pair, int width, int height) {
    pair.Release();
    pair.current = 0;
    return pair.Create(width, height, GL_RGBA16F);
}

}  // namespace

// The flags are not compared with the earlier call: at an unchanged size a different flag has no
// effect until something forces a rebuild.
bool AnalysisFields::Ensure(int width, int height, bool withMotion, bool withInertiaTarget, bool withTapsCopy,
                            const Viewport& hostViewport) {
    if (recordedWidth == width && recordedHeight == height && fieldDown.Exists() && fieldBlurTmp.Exists())
        return true;
    // Forgotten before anything is released, so a failure below cannot pass for a finished set of
    // this size.
    recordedWidth = 0;
    recordedHeight = 0;

    if (!Recreate(fieldDown, width, height, GL_RG16F) || !Recreate(fieldBlurTmp, width, height, GL_RG16F) ||
        !Recreate(fieldHist, width, height))
        return false;
    // Until the mask passes draw it, the field reads as an unkeyed full frame (mask, soft and
    // wide blur 1, luma 0) rather than undefined memory.
    for (const RenderTarget& target : fieldHist.targets)
        ClearTarget(target, hostViewport, {1.0f, 1.0f, 1.0f, 0.0f});
    // The counter is read before it is counted down, so 2 makes the next two runs ignore the
    // history and the third use it.
    fieldWarm = 2;

    if (withMotion) {
        if (!Recreate(motionHist, width, height))
            return false;
        ClearTarget(motionHist.targets[0], hostViewport);
        ClearTarget(motionHist.targets[1], hostViewport);
        motionWarm = 2;
        // Entry k joins the shared fieldDown with history target k, so the pass can draw into
        // whichever target is not current.
        for (int k = 0; k < 2; ++k)
            if (!downAndMotion[k].Create({&fieldDown, &motionHist.targets[k]}))
                return false;
    }

    physIndex = 0;
    for (int k = 0; k < 2; ++k) {
        if (!Recreate(physTexPair[k], width, height) || !Recreate(physVTexPair[k], width, height))
            return false;
        // These textures exist once, not per history entry, hence k == 0. They must be ready
        // before CreatePhysicsOutputs, which looks for inertiaTaps.
        if (k == 0 && withInertiaTarget) {
            if (!Recreate(inertiaTarget, width, height))
                return false;
            ClearTarget(inertiaTarget, hostViewport);  // no displacement until the low-pass draws it
            // Released even when no copy is wanted, since CreatePhysicsOutputs would otherwise
            // find one of the old size and attach it.
            inertiaTaps.Release();
            if (withTapsCopy) {
                if (!inertiaTaps.Create(width, height, GL_RG16F))
                    return false;
                ClearTarget(inertiaTaps, hostViewport);
            }
            // Rounded up so that a partial tile at the edge still counts: with 8-texel tiles, 480
            // texels give 60 tiles and 270 give 34.
            const int tilesWide = (width + kInertiaTileTexels - 1) / kInertiaTileTexels;
            const int tilesHigh = (height + kInertiaTileTexels - 1) / kInertiaTileTexels;
            if (!Recreate(inertiaTileMax, tilesWide, tilesHigh) || !Recreate(inertiaReach, tilesWide, tilesHigh) ||
                !CreateReachCommands())
                return false;
        }
        ClearTarget(physTexPair[k], hostViewport);
        ClearTarget(physVTexPair[k], hostViewport);
    }
    physSignal.Release();
    physSpread.Release();
    // The frame adds kPhysicsSignalFrame texels on both sides of each axis, hence the factor 2.
    const int framedWidth = width + 2 * kPhysicsSignalFrame, framedHeight = height + 2 * kPhysicsSignalFrame;
    if (!physSignal.Create(framedWidth, framedHeight, GL_RGBA32F) ||
        !physSpread.Create(framedWidth, framedHeight, GL_RGBA32F) || !CreatePhysicsOutputs())
        return false;
    physWarm = 2;
    // Negative means no previous frame, so the next AdvanceClock takes 1/60 s instead of a gap
    // that spans the rebuild.
    lastAnalysisTime = -1.0;
    recordedWidth = width;
    recordedHeight = height;
    return true;
}

// Zeroing the recorded size makes the next Ensure rebuild everything.
void AnalysisFields::Release() {
    fieldDown.Release();
    fieldBlurTmp.Release();
    fieldHist.Release();
    motionHist.Release();
    for (OutputSet& outputs : downAndMotion)
        outputs.Release();
    for (int k = 0; k < 2; ++k) {
        physTexPair[k].Release();
        physVTexPair[k].Release();
    }
    inertiaTarget.Release();
    inertiaTaps.Release();
    inertiaTileMax.Release();
    inertiaReach.Release();
    ReleaseReachCommands();
    physSignal.Release();
    physSpread.Release();
    ReleasePhysicsOutputs();
    recordedWidth = 0;
    recordedHeight = 0;
}

// Stores the real host time even when the step was clamped or time went back, so the next gap is
// measured from this frame.
void AnalysisFields::AdvanceClock(double now) {
    analysisDt = AnalysisTimeStep(now, lastAnalysisTime);
    lastAnalysisTime = now;
}

// Entry k of both arrays writes state k, which lets RunPhysicsPasses choose the framebuffer by the
// index it writes next.
bool AnalysisFields::CreatePhysicsOutputs() {
    for (int k = 0; k < 2; ++k) {
        if (!physicsOutputs[k].Create({&physVTexPair[k], &physTexPair[k]}))
            return false;
        if (inertiaTaps.Exists() &&
            !physicsTapsOutputs[k].Create({&physVTexPair[k], &physTexPair[k], &inertiaTaps}))
            return false;
    }
    return signalOutputs.Create({&physSignal, &physSpread});
}

void AnalysisFields::ReleasePhysicsOutputs() {
    for (OutputSet& outputs : physicsOutputs)
        outputs.Release();
    for (OutputSet& outputs : physicsTapsOutputs)
        outputs.Release();
    signalOutputs.Release();
}

// Releases first so that a rebuild does not leak the old buffer name.
bool AnalysisFields::CreateReachCommands() {
    ReleaseReachCommands();
    if (!reachCommands.Create(2, 1, GL_RGBA32UI))
        return false;
    glGenBuffers(1, &reachCommandBuffer);
    if (reachCommandBuffer == 0) {
        reachCommands.Release();
        return false;
    }
    // Until the reach pass writes them: the inertia copy draws, the other one does not.
    const uint32_t initial[8] = {6, 1, 0, 0, 6, 0, 0, 0};
    // The previous binding is saved and put back, so the caller's GL state is unchanged.
    GLint saved = 0;
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &saved);
    glBindBuffer(GL_COPY_WRITE_BUFFER, reachCommandBuffer);
    // Holds two glDrawArraysIndirect commands of four 32-bit values, 32 bytes in all: 6 vertices
    // with one instance, then 6 vertices with none, which draws nothing.
    glBufferData(GL_COPY_WRITE_BUFFER, sizeof initial, initial, GL_STREAM_COPY);
    glBindBuffer(GL_COPY_WRITE_BUFFER, static_cast<GLuint>(saved));
    return true;
}

void AnalysisFields::ReleaseReachCommands() {
    reachCommands.Release();
    if (reachCommandBuffer != 0)
        glDeleteBuffers(1, &reachCommandBuffer);
    reachCommandBuffer = 0;
}
