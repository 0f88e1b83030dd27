// Scoped GL bindings: each guard undoes its change when its scope ends.
#pragma once

#include <cstddef>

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

// Binds a buffer as the pixel pack buffer with the default pack settings (tight rows, no skips,
// no byte swapping), so a read lands in it exactly; restores the binding and every setting.
class ScopedPixelPackBuffer {
public:
    explicit ScopedPixelPackBuffer(GLuint buffer) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &savedBuffer_);
        // Only settings that differ are changed (a host usually keeps the defaults).
        for (size_t i = 0; i < kSettings; ++i) {
            glGetIntegerv(kNames[i], &saved_[i]);
            if (saved_[i] != kDefaults[i])
                glPixelStorei(kNames[i], kDefaults[i]);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    }
    ~ScopedPixelPackBuffer() {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(savedBuffer_));
        for (size_t i = 0; i < kSettings; ++i)
            if (saved_[i] != kDefaults[i])
                glPixelStorei(kNames[i], saved_[i]);
    }
    ScopedPixelPackBuffer(const ScopedPixelPackBuffer&) = delete;
    ScopedPixelPackBuffer& operator=(const ScopedPixelPackBuffer&) = delete;

private:
    static constexpr size_t kSettings = 8;
    static constexpr GLenum kNames[kSettings] = {GL_PACK_SWAP_BYTES,  GL_PACK_LSB_FIRST,   GL_PACK_ROW_LENGTH,
                                                 GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                                                 GL_PACK_SKIP_IMAGES, GL_PACK_ALIGNMENT};
    static constexpr GLint kDefaults[kSettings] = {0, 0, 0, 0, 0, 0, 0, 4};
    GLint savedBuffer_ = 0;
    GLint saved_[kSettings] = {};
};

// No pixel unpack buffer and the default unpack settings, so an upload reads tight rows from
// client memory; restores the binding and every setting.
class ScopedDefaultPixelUnpack {
public:
    ScopedDefaultPixelUnpack() {
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &savedBuffer_);
        for (size_t i = 0; i < kSettings; ++i) {
            glGetIntegerv(kNames[i], &saved_[i]);
            if (saved_[i] != kDefaults[i])
                glPixelStorei(kNames[i], kDefaults[i]);
        }
        if (savedBuffer_ != 0)
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~ScopedDefaultPixelUnpack() {
        if (savedBuffer_ != 0)
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(savedBuffer_));
        for (size_t i = 0; i < kSettings; ++i)
            if (saved_[i] != kDefaults[i])
                glPixelStorei(kNames[i], saved_[i]);
    }
    ScopedDefaultPixelUnpack(const ScopedDefaultPixelUnpack&) = delete;
    ScopedDefaultPixelUnpack& operator=(const ScopedDefaultPixelUnpack&) = delete;

private:
    static constexpr size_t kSettings = 8;
    static constexpr GLenum kNames[kSettings] = {GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST,   GL_UNPACK_ROW_LENGTH,
                                                 GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                                                 GL_UNPACK_SKIP_IMAGES, GL_UNPACK_ALIGNMENT};
    static constexpr GLint kDefaults[kSettings] = {0, 0, 0, 0, 0, 0, 0, 4};
    GLint savedBuffer_ = 0;
    GLint saved_[kSettings] = {};
};

// Binds a buffer to a uniform block binding point (and so as the generic uniform buffer);
// restores both bindings, a range the host had bound at the point as that range.
class ScopedUniformBufferBase {
public:
    ScopedUniformBufferBase(GLuint index, GLuint buffer) : index_(index) {
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &savedGeneric_);
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &savedIndexed_);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, index, &savedStart_);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, index, &savedSize_);
        glBindBufferBase(GL_UNIFORM_BUFFER, index, buffer);
    }
    ~ScopedUniformBufferBase() {
        // A whole-buffer binding reports size 0; anything else was bound as a range.
        if (savedIndexed_ != 0 && savedSize_ > 0)
            glBindBufferRange(GL_UNIFORM_BUFFER, index_, static_cast<GLuint>(savedIndexed_),
                              static_cast<GLintptr>(savedStart_), static_cast<GLsizeiptr>(savedSize_));
        else
            glBindBufferBase(GL_UNIFORM_BUFFER, index_, static_cast<GLuint>(savedIndexed_));
        glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(savedGeneric_));
    }
    ScopedUniformBufferBase(const ScopedUniformBufferBase&) = delete;
    ScopedUniformBufferBase& operator=(const ScopedUniformBufferBase&) = delete;

private:
    GLuint index_;
    GLint savedGeneric_ = 0;
    GLint savedIndexed_ = 0;
    GLint64 savedStart_ = 0;
    GLint64 savedSize_ = 0;
};

}  // namespace ffglex
