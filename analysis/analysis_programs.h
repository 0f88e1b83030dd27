// The programs of the scene analysis passes. All are compiled at GL initialisation except the
// reveal, which its own unit compiles on first use.
#pragma once

#include "shell/shader_program.h"

struct AnalysisPrograms {
    ShaderProgram maskField;
    ShaderProgram fieldBlurX;
    ShaderProgram fieldBlurY;  // with the temporal smoothing
    ShaderProgram maskMotion;  // the keyed downsample with the motion pass; only for effects with
                               // the motion controls
    ShaderProgram physicsSignal;
    ShaderProgram physics;
    ShaderProgram stabInput;
    ShaderProgram inertia;     // only for effects whose inertia the framework applies
    ShaderProgram inertiaTileMax;  // as inertia
    ShaderProgram inertiaReach;    // as inertia
    ShaderProgram reachCommands;   // as inertia

    // The mask field's downsample, blur and smoothing, and the downsample with the motion pass.
    bool CompileFieldPrograms(bool withMotion);
    // Body physics, the two stabilisers, then the inertia low-pass and reach passes.
    bool CompileBodyPrograms(bool withInertia);
    void Release();
};
