// Scoped GL bindings: each guard undoes its change when its scope ends.
#pragma once

#include "platform/gl.h"

namespace ffglex {

// Binds a framebuffer for drawing and reading; restores the previous draw and read bindings.
class ScopedFramebufferBinding {
public:
    explicit ScopedFramebufferBinding(GLuint framebuffer) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFramebufferBinding() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDraw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead_));
    }
    ScopedFramebufferBinding(const ScopedFramebufferBinding&) = delete;
    ScopedFramebufferBinding& operator=(const ScopedFramebufferBinding&) = delete;

private:
    GLint savedDraw_ = 0;
    GLint savedRead_ = 0;
};

class ScopedShaderBinding {
public:
    explicit ScopedShaderBinding(GLuint program) { glUseProgram(program); }
    ~ScopedShaderBinding() { glUseProgram(0); }
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
};

// Makes unit n active; unit 0 is active again afterwards.
class ScopedActiveTextureUnit {
public:
    explicit ScopedActiveTextureUnit(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }
    ~ScopedActiveTextureUnit() { glActiveTexture(GL_TEXTURE0); }
    ScopedActiveTextureUnit(const ScopedActiveTextureUnit&) = delete;
    ScopedActiveTextureUnit& operator=(const ScopedActiveTextureUnit&) = delete;
};

// Binds a 2D texture on the active unit; unbinds on whichever unit is active when it ends.
class ScopedTextureBinding {
public:
    explicit ScopedTextureBinding(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
    ~ScopedTextureBinding() { glBindTexture(GL_TEXTURE_2D, 0); }
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;
};

}  // namespace ffglex
