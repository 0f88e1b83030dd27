#include "analysis/mask_field.h"

void RunMaskFieldPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame,
                        const MaskFieldSettings& settings) {
    RunPass(programs.maskField, fields.fieldDown, frame.quad, frame.hostViewport, {{0, frame.input, "inputTexture"}},
            [&](ShaderProgram& program) {
                program.SetUniform("maxUV", frame.maxUV[0], frame.maxUV[1]);
                program.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
                program.SetUniform("maskMode", settings.maskMode);
                program.SetUniform("lumaKey", settings.lumaKey);
            });

    RunPass(programs.fieldBlurX, fields.fieldBlurTmp, frame.quad, frame.hostViewport,
            {{0, fields.fieldDown.texture, "src"}}, [](ShaderProgram&) {});
    RunPass(programs.fieldBlurY, fields.fieldHist.Other(), frame.quad, frame.hostViewport,
            {{0, fields.fieldBlurTmp.texture, "src"},
             {1, fields.fieldDown.texture, "down"},
             {2, fields.fieldHist.Current().texture, "prevTex"}},
            [&](ShaderProgram& program) {
                program.SetUniform("amin", settings.amin);
                program.SetUniform("warm", WarmUniform(fields.fieldWarm));
            });
    fields.fieldHist.Flip();
    CountDown(fields.fieldWarm);
}
