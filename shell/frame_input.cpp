/*
 * Checks the host's record step by step and fills the caller's FrameInput only once every check
 * has passed, so a refused frame leaves it as it was.
 */
#include "shell/frame_input.h"

#include <algorithm>

#include "platform/gl.h"

bool ReadFrameInput(const ProcessOpenGLStruct& frame, FrameInput& input) {
    if (frame.numInputTextures < 1 || !frame.inputTextures || !frame.inputTextures[0])
        return false;
    const FFGLTextureStruct& texture = *frame.inputTextures[0];
    if (texture.Width == 0 || texture.Height == 0 || texture.HardwareWidth == 0 || texture.HardwareHeight == 0)
        return false;
    // Binding a name that is no texture would leave GL_INVALID_OPERATION in the host's context.
    if (glIsTexture(texture.Handle) != GL_TRUE)
        return false;
    input.texture = texture.Handle;
    input.width = texture.Width;
    input.height = texture.Height;
    // Keeps maxUV at 1 or below: 1920 visible of 2048 allocated gives 0.9375, while an allocated
    // 1024 is raised to 1920 and gives 1.
    input.hardwareWidth = std::max(texture.HardwareWidth, texture.Width);
    input.hardwareHeight = std::max(texture.HardwareHeight, texture.Height);
    input.maxUV[0] = static_cast<float>(input.width) / static_cast<float>(input.hardwareWidth);
    input.maxUV[1] = static_cast<float>(input.height) / static_cast<float>(input.hardwareHeight);
    return true;
}
