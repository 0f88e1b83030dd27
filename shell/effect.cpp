/*
 * Draws a one-input effect: the constructor fixes the input count and extends the fragment header,
 * and Render validates the input before it touches any GL state.
 */
#include "shell/effect.h"

#include "platform/gl.h"
#include "shaders/quickstart.h"
#include "shell/frame_input.h"

namespace ffglqs {

Effect::Effect(bool supportTopLeftTextureOrientation) {
    SetTopLeftOrientationSupported(supportTopLeftTextureOrientation);
    SetMinInputs(1);
    SetMaxInputs(1);
    fragmentHeader_ += kEffectInputDeclarations;
}

FFUInt32 Effect::Render(ProcessOpenGLStruct* frame) {
    FrameInput input;
    if (!frame || !ReadFrameInput(*frame, input))
        return FF_FAIL;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.texture);
    // glUniform calls act on the program in use, so mainShader_ must already be bound here.
    glUniform1i(mainShader_.UniformLocation("inputTexture"), 0);
    glUniform2f(mainShader_.UniformLocation("maxUV"), input.maxUV[0], input.maxUV[1]);
    quad_.Draw();
    glBindTexture(GL_TEXTURE_2D, 0);
    return FF_SUCCESS;
}

}  // namespace ffglqs
