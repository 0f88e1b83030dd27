#include "analysis/body_physics.h"

void RunPhysicsPasses(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float inertia) {
    const int next = 1 - fields.physIndex;
    // Stage 0 keeps the spring velocity and this frame's signal, stage 1 the state.
    RenderTarget* targets[2] = {&fields.physVTexPair[next], &fields.physTexPair[next]};
    for (int stage = 0; stage < 2; ++stage) {
        RunPass(program, *targets[stage], frame.quad, frame.hostViewport,
                {{0, fields.fieldHist.Current().texture, "fieldTex"},
                 {1, fields.physTexPair[fields.physIndex].texture, "physTex"},
                 {2, fields.physVTexPair[fields.physIndex].texture, "physVTex"}},
                [&](ShaderProgram& p) {
                    p.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
                    p.SetUniform("dt", fields.analysisDt);
                    p.SetUniform("warm", WarmUniform(fields.physWarm));
                    p.SetUniform("inertia", inertia);
                    p.SetUniform("stage", static_cast<float>(stage));
                });
    }
    fields.physIndex = next;
    CountDown(fields.physWarm);
}

void RunInertiaLowPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float aspYX) {
    RunPass(program, fields.inertiaTarget, frame.quad, frame.hostViewport,
            {{0, fields.CurrentPhysics().texture, "physTex"}},
            [&](ShaderProgram& p) { p.SetUniform("aspYX", aspYX); });
}
