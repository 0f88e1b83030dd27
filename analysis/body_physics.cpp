#include "analysis/body_physics.h"

void RunPhysicsPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame, float inertia) {
    const GLuint field = fields.fieldHist.Current().texture;
    RunPass(programs.physicsSignal, fields.physSignal, frame.quad, frame.hostViewport,
            {{0, field, "fieldTex"}, {2, fields.physVTexPair[fields.physIndex].texture, "physVTex"}},
            [&](ShaderProgram& p) { p.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]); });

    const int next = 1 - fields.physIndex;
    RunPass(programs.physics, fields.PhysicsOutputs(next), frame.quad, frame.hostViewport,
            {{0, field, "fieldTex"},
             {1, fields.physTexPair[fields.physIndex].texture, "physTex"},
             {2, fields.physVTexPair[fields.physIndex].texture, "physVTex"},
             {3, fields.physSignal.texture, "signalTex"}},
            [&](ShaderProgram& p) {
                p.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
                p.SetUniform("dt", fields.analysisDt);
                p.SetUniform("warm", WarmUniform(fields.physWarm));
                p.SetUniform("inertia", inertia);
            });
    fields.physIndex = next;
    CountDown(fields.physWarm);
}

void RunInertiaLowPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float aspYX) {
    RunPass(program, fields.inertiaTarget, frame.quad, frame.hostViewport,
            {{0, fields.CurrentPhysics().texture, "physTex"}},
            [&](ShaderProgram& p) { p.SetUniform("aspYX", aspYX); });
}
