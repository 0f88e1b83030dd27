// Reading input 0 of the host's frame record, refusing records a frame cannot be drawn from.
#pragma once

#include "platform/ffgl.h"

struct FrameInput {
    FFGLuint texture = 0;
    FFUInt32 width = 0;           // visible picture
    FFUInt32 height = 0;
    FFUInt32 hardwareWidth = 0;   // allocated texture
    FFUInt32 hardwareHeight = 0;
    float maxUV[2] = {1.0f, 1.0f};  // visible size / allocated size
};

// False when the record lists no input, its first entry is missing, the texture has no
// visible or allocated area, or its name is no texture of the current context. An allocated size below the visible size is taken as the visible
// size, so the picture never samples outside the texture.
bool ReadFrameInput(const ProcessOpenGLStruct& frame, FrameInput& input);
