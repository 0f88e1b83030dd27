/*
 * Gives the plug-in a plain copy of OBS's picture to read and a framebuffer to draw into. Prepare
 * must run before CopyIn, which uses the texture and size Prepare set. Objects are made when first
 * needed and kept until Release.
 */
#include "obs/frame_copy.h"

namespace qvobs {

bool FrameCopy::Prepare(int width, int height, GLuint outputTexture) {
    if (width != width_ || height != height_ || input_ == 0) {
        if (input_ == 0) glGenTextures(1, &input_);
        glBindTexture(GL_TEXTURE_2D, input_);
        // The null pointer reserves storage without filling it, which needs the pixel unpack
        // buffer unbound, as EnterPluginState leaves it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter wants mipmaps, and with the single level here the texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        width_ = width;
        height_ = height;
    }
    if (outputFramebuffer_ == 0) glGenFramebuffers(1, &outputFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
    if (outputTexture != output_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture, 0);
        output_ = outputTexture;
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void FrameCopy::CopyIn(GLuint sourceTexture) {
    if (glCopyImageSubData != nullptr && (GLEW_VERSION_4_3 || GLEW_ARB_copy_image)) {
        glCopyImageSubData(sourceTexture, GL_TEXTURE_2D, 0, 0, 0, 0, input_, GL_TEXTURE_2D, 0, 0, 0, 0, width_,
                           height_, 1);
        return;
    }
    if (copyFramebuffers_[0] == 0) glGenFramebuffers(2, copyFramebuffers_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFramebuffers_[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sourceTexture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffers_[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input_, 0);
    // Equal sizes make this a one-to-one copy. The draw framebuffer stays bound to the copy, so
    // the caller binds the output framebuffer again before drawing.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void FrameCopy::Release() {
    if (input_ != 0) glDeleteTextures(1, &input_);
    if (outputFramebuffer_ != 0) glDeleteFramebuffers(1, &outputFramebuffer_);
    if (copyFramebuffers_[0] != 0) glDeleteFramebuffers(2, copyFramebuffers_);
    // Zeroed names let Prepare start afresh; output_ is the caller's texture and is not deleted.
    input_ = outputFramebuffer_ = output_ = 0;
    copyFramebuffers_[0] = copyFramebuffers_[1] = 0;
    width_ = height_ = 0;
}

}  // namespace qvobs
