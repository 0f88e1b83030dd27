/*
 * Manages the two-texture motion history: the pass draws into the target that is not current, and
 * StepMotionHistory, called afterwards, makes it current for the next frame.
 */
#include "analysis/motion_field.h"

const OutputSet& MotionPassOutputs(const AnalysisFields& fields) {
    return fields.downAndMotion[1 - fields.motionHist.current];
}

void SetMotionUniforms(ShaderProgram& program, const AnalysisFields& fields, const MotionSettings& settings) {
    program.SetUniform("sens", settings.sens);
    program.SetUniform("decay", settings.decay);
    program.SetUniform("warm", WarmUniform(fields.motionWarm));
}

void StepMotionHistory(AnalysisFields& fields) {
    fields.motionHist.Flip();
    CountDown(fields.motionWarm);
}
