#include "analysis/motion_field.h"

void RunMotionPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float sens,
                   float decay) {
    RunPass(program, fields.motionHist.Other(), frame.quad, frame.hostViewport,
            {{0, frame.input, "inputTexture"}, {1, fields.motionHist.Current().texture, "prevTex"}},
            [&](ShaderProgram& p) {
                p.SetUniform("maxUV", frame.maxUV[0], frame.maxUV[1]);
                p.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
                p.SetUniform("sens", sens);
                p.SetUniform("decay", decay);
                p.SetUniform("warm", WarmUniform(fields.motionWarm));
            });
    fields.motionHist.Flip();
    CountDown(fields.motionWarm);
}
