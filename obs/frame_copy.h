// The GL objects one filter instance draws with, beside OBS's: the plug-in's input texture
// (plain RGBA8) and the framebuffer around the output texture the plug-in draws into.
// OBS renders its source into an sRGB texture (GL_SRGB8_ALPHA8), and texelFetch, which the
// effect's shaders use, decodes it to linear whatever the texture's decode setting says: so
// its bytes are copied as they are into the plain texture first (glCopyImageSubData, or a
// framebuffer blit with sRGB writes off where that is missing).
// Everything here runs on OBS's graphics thread with its context current, between
// GlStateKeeper's EnterPluginState and Restore (the bindings it leaves are undone there).
#pragma once

#include "platform/gl.h"

namespace qvobs {

class FrameCopy {
public:
    FrameCopy() = default;  // no GL until Prepare
    FrameCopy(const FrameCopy&) = delete;
    FrameCopy& operator=(const FrameCopy&) = delete;

    // (Re)makes the input texture for this size and the framebuffer around `outputTexture`.
    // False when the framebuffer is incomplete.
    bool Prepare(int width, int height, GLuint outputTexture);
    // The source's bytes from OBS's sRGB texture into the input texture.
    void CopyIn(GLuint sourceTexture);
    GLuint InputTexture() const { return input_; }
    GLuint OutputFramebuffer() const { return outputFramebuffer_; }
    // Deletes what Prepare made (OBS's context current).
    void Release();

private:
    int width_ = 0, height_ = 0;
    GLuint output_ = 0;
    GLuint input_ = 0;
    GLuint outputFramebuffer_ = 0;
    GLuint copyFramebuffers_[2] = {0, 0};  // the blit: source read, input draw
};

}  // namespace qvobs
