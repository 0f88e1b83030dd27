/*
 * Draws the person mask field in three passes: keyed downsample into fieldDown, horizontal blur
 * into fieldBlurTmp, then vertical blur and temporal smoothing into the history target that is not
 * current. The final flip makes that target the field later passes read.
 */
#include "analysis/mask_field.h"

namespace {

// Shared by both downsample programs, so the mask is keyed from the same settings with or without
// motion.
void SetKeyedUniforms(ShaderProgram& program, const AnalysisFrame& frame, const MaskFieldSettings& settings) {
    program.SetUniform("maxUV", frame.maxUV[0], frame.maxUV[1]);
    program.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
    program.SetUniform("maskMode", settings.maskMode);
    program.SetUniform("lumaKey", settings.lumaKey);
}

}  // namespace

void RunMaskFieldPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame,
                        const MaskFieldSettings& settings, const MotionSettings* motion) {
    // When any of these is missing the plain downsample runs, and the motion history is neither
    // flipped nor counted down.
    if (motion && programs.maskMotion.IsReady() && MotionPassOutputs(fields).Exists()) {
        RunPass(programs.maskMotion, MotionPassOutputs(fields).Target(), frame.quad, frame.hostViewport,
                {{0, frame.input, "inputTexture"}, {1, fields.motionHist.Current().texture, "prevTex"}},
                [&](ShaderProgram& program) {
                    SetKeyedUniforms(program, frame, settings);
                    SetMotionUniforms(program, fields, *motion);
                });
        // Must follow the pass: both its target and its previous-trail input are chosen by the
        // index flipped here.
        StepMotionHistory(fields);
    } else {
        RunPass(programs.maskField, fields.fieldDown, frame.quad, frame.hostViewport,
                {{0, frame.input, "inputTexture"}},
                [&](ShaderProgram& program) { SetKeyedUniforms(program, frame, settings); });
    }

    RunPass(programs.fieldBlurX, fields.fieldBlurTmp, frame.quad, frame.hostViewport,
            {{0, fields.fieldDown.texture, "src"}}, [](ShaderProgram&) {});
    // fieldDown is bound again because the blurred texture lacks the sharp mask and the luma that
    // the field also carries.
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
