// The test plug-ins' extra exports: the effect memory settings the next effect objects are
// built with, and a driven monotonic clock. Shared by the plug-ins and the tests.
#pragma once

#include <cstdint>

struct QvMemoryEffectConfig {
    int historyFrames = 4;  // 0: no echo history
    float echoScale = 0.5f;
    float echoDelay = 0.1f;
    bool pre = true;
    float preScale = 0.5f;
    double preMaxPixels = 1036800.0;
    int preFixedWidth = 0;
    int preFixedHeight = 0;
    bool state = true;
    float stateScale = 1.0f;
    int stateIterations = 3;
};

// What the Show parameter makes the main pass write at every pixel.
enum class Show {
    Input = 0,
    EchoSize = 1,     // size of echoTex0
    PreSize = 2,      // size of preTex
    StateSize = 3,    // size of stateTex
    Echo0 = 4,        // echoTex0 .. echoTex3 pictures: 4 .. 7
    EchoAge0 = 8,     // echoAge[0] .. [3] float bits: 8 .. 11
    EchoCount = 12,
    StateDt = 13,
    StateOrder = 14,  // state r: the state passes of the last frame in base 4 (27 for 0, 1, 2)
    StatePasses = 15, // state g: passes since the memory was cleared
    StatePreRed = 16, // state b: the pre-pass's red as the state passes saw it
    StateSeenDt = 17, // state a: stateDt as the state passes saw it
    PrePicture = 18,
    StateTexelX = 19,
    PreTexelX = 20,
    Time = 21,        // the standard uniforms time and deltaTime, float bits
    DeltaTime = 22,
    GrainPhase = 23,  // fxGrainPhase of the shared library, float bits
};

using QvConfigureFunc = void (*)(const QvMemoryEffectConfig*);
using QvClockSource = int64_t (*)();
using QvOverrideClockFunc = void (*)(QvClockSource);

// Exported names.
inline constexpr const char kQvConfigureSymbol[] = "QvMemoryEffectConfigure";
inline constexpr const char kQvOverrideClockSymbol[] = "QvMemoryEffectOverrideClock";
