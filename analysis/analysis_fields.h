// The field-size textures of the scene analysis (480 x fieldHeight) and their bookkeeping.
#pragma once

#include "gl/pass_runner.h"
#include "gl/render_target.h"

struct AnalysisFields {
    // Person mask field: r mask, g soft, b wide, a luma. The blur's inputs hold only the two
    // channels it reads (fewer channels, cheaper taps): fieldDown r mask, g luma; fieldBlurTmp
    // r soft, g wide along the horizontal axis.
    RenderTarget fieldDown;
    RenderTarget fieldBlurTmp;
    TargetPair fieldHist;
    int fieldWarm = 2;

    // Motion field: r trail, g raw motion, b luma.
    TargetPair motionHist;
    int motionWarm = 2;
    // fieldDown and motionHist.targets[k] as the two outputs of one pass: the keyed downsample
    // that also measures the motion into that history.
    OutputSet downAndMotion[2];

    // Body physics: rg velocity (uv/s), ba spring displacement (uv); one index for both pairs.
    RenderTarget physTexPair[2];
    RenderTarget physVTexPair[2];
    int physIndex = 0;
    int physWarm = 2;
    RenderTarget physSignal;  // this frame's signal differences for the flow (32-bit float), framed
    // Framed like physSignal, written by the same pass: the previous body velocity (rg) and this
    // frame's soft mask (b) that the velocity spread reads at eight points around each texel, in
    // one 32-bit float texture (one filtered read instead of two 16-bit ones).
    RenderTarget physSpread;
    OutputSet signalOutputs;  // physSignal and physSpread, written by one pass
    // physVTexPair[k] and physTexPair[k] as the outputs of one pass, so a step of the physics
    // writes both halves of the state at once; physicsTapsOutputs[k] the same with inertiaTaps,
    // for the frames whose main pass reads it.
    OutputSet physicsOutputs[2];
    OutputSet physicsTapsOutputs[2];
    RenderTarget inertiaTarget;
    // With inertiaTarget, where the main pass can read it: the spring displacement alone
    // (GL_RG16F, the same half floats), written by the physics step beside the state in the
    // frames whose main pass reads it (the inertia taps).
    RenderTarget inertiaTaps;
    // At tile size (8 x 8 field texels), with inertiaTarget: the largest displacement per tile, and
    // the tiles whose neighbourhood holds one the nine inertia taps can see.
    RenderTarget inertiaTileMax;
    RenderTarget inertiaReach;
    // 2 x 1 commands for the main pass drawn from inertiaReach, and the buffer they are copied
    // into for glDrawArraysIndirect (kReachCommandIfMarked, kReachCommandIfNoneMarked).
    RenderTarget reachCommands;
    GLuint reachCommandBuffer = 0;

    int recordedWidth = 0;
    int recordedHeight = 0;
    double lastAnalysisTime = -1.0;
    float analysisDt = 1.0f / 60.0f;

    // Creates or re-creates every field-size texture when the size changed or one is missing.
    // The size is recorded only when all of them exist, so a failure retries next frame.
    bool Ensure(int width, int height, bool withMotion, bool withInertiaTarget, bool withTapsCopy,
                const Viewport& hostViewport);
    void Release();

    // Steps the analysis clock to host time `now`; called once per frame, before the physics.
    void AdvanceClock(double now);

    const RenderTarget& CurrentPhysics() const { return physTexPair[physIndex]; }

private:
    bool CreateReachCommands();
    void ReleaseReachCommands();
    bool CreatePhysicsOutputs();
    void ReleasePhysicsOutputs();
};
