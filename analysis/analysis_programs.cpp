/*
 * Compiles the analysis shaders in two groups on one shared vertex shader and releases them
 * together. Each group stops at its first failure and returns false; programs compiled before that
 * stay until Release.
 */
#include "analysis/analysis_programs.h"

#include "shaders/mask_field_shaders.h"
#include "shaders/motion_shaders.h"
#include "shaders/pass_shaders.h"
#include "shaders/physics_shaders.h"
#include "shaders/stabiliser_shaders.h"

bool AnalysisPrograms::CompileFieldPrograms(bool withMotion) {
    // Without motion, maskMotion stays uncompiled and the group still succeeds; RunMaskFieldPasses
    // asks IsReady and falls back to maskField.
    return maskField.Compile(kQuadVS, "", kMaskFieldFS.data()) &&
           fieldBlurX.Compile(kQuadVS, "", kFieldBlurXFS.data()) &&
           fieldBlurY.Compile(kQuadVS, "", kFieldBlurYFS.data()) &&
           (!withMotion || maskMotion.Compile(kQuadVS, "", kMaskMotionFS.data()));
}

bool AnalysisPrograms::CompileBodyPrograms(bool withInertia) {
    // The inertia programs succeed or fail as a group, because the reach passes feed one another.
    return physicsSignal.Compile(kQuadVS, "", kPhysicsSignalFS) && physics.Compile(kQuadVS, "", kPhysicsFS) && stabInput.Compile(kQuadVS, "", kStabInputFS) &&
           (!withInertia || (inertia.Compile(kQuadVS, "", kInertiaFS) &&
                                                                    inertiaTileMax.Compile(kQuadVS, "", kInertiaTileMaxFS) &&
                                                                    inertiaReach.Compile(kQuadVS, "", kInertiaReachFS) &&
                                                                    reachCommands.Compile(kQuadVS, "", kReachCommandsFS)));
}

void AnalysisPrograms::Release() {
    // A program added to the struct must be listed here too, or it outlives Release.
    for (ShaderProgram* program : {&maskField, &fieldBlurX, &fieldBlurY, &maskMotion, &physicsSignal, &physics, &stabInput, &inertia,
                                   &inertiaTileMax, &inertiaReach, &reachCommands})
        program->Release();
}
