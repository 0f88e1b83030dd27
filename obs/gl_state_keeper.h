// OBS's GL state around a call into an FFGL plug-in. OBS caches its program, render target,
// viewport and bindings and does not look again: whatever a filter changes must be put back
// exactly (a program left changed turns the picture white, framebuffers left changed turn it
// black). Capture() reads what OBS had, EnterPluginState() sets the default state a plug-in
// expects (nothing bound, blending and tests off, functions and masks at their defaults),
// Restore() puts back everything captured.
#pragma once

#include "platform/gl.h"

namespace qvobs {

class GlStateKeeper {
public:
    // OBS binds at most 8 textures (GS_MAX_TEXTURES); the first 16 units cover that with room.
    static constexpr int kTextureUnits = 16;
    static constexpr int kTextureTargets = 5;

    void Capture();
    static void EnterPluginState();
    void Restore() const;

private:
    GLint program_ = 0, drawFramebuffer_ = 0, readFramebuffer_ = 0, renderbuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLint activeTexture_ = GL_TEXTURE0;
    GLint textures_[kTextureUnits][kTextureTargets] = {};
    GLint samplers_[kTextureUnits] = {};
    GLint vertexArray_ = 0, arrayBuffer_ = 0, elementBuffer_ = 0, uniformBuffer_ = 0;
    GLint packBuffer_ = 0, unpackBuffer_ = 0, copyReadBuffer_ = 0, copyWriteBuffer_ = 0;
    GLboolean blend_ = GL_FALSE, depthTest_ = GL_FALSE, cullFace_ = GL_FALSE, scissorTest_ = GL_FALSE,
              stencilTest_ = GL_FALSE, framebufferSrgb_ = GL_FALSE;
    GLint blendSrcRgb_ = GL_ONE, blendDstRgb_ = GL_ZERO, blendSrcAlpha_ = GL_ONE, blendDstAlpha_ = GL_ZERO;
    GLint blendEquationRgb_ = GL_FUNC_ADD, blendEquationAlpha_ = GL_FUNC_ADD;
    GLint depthFunc_ = GL_LESS, cullFaceMode_ = GL_BACK, frontFace_ = GL_CCW;
    GLboolean colorMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask_ = GL_TRUE;
    GLint unpackAlignment_ = 4, packAlignment_ = 4, unpackRowLength_ = 0;
};

}  // namespace qvobs
