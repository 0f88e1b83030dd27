/*
 * Creates and deletes textures that can be drawn into, and framebuffers that write several of them
 * in one pass. A target's texture gets its storage first, then is attached to the framebuffer and
 * checked for completeness; once GL objects are being made, a failure goes through Release, so no
 * half-built target remains. TargetPair builds on two such targets, while OutputSet attaches the
 * textures of existing targets to a framebuffer of its own. All of this needs a current GL
 * context.
 */
#include "gl/render_target.h"

#include "gl/binding_guards.h"

bool RenderTarget::Create(GLint targetWidth, GLint targetHeight, GLint format) {
    if (framebuffer != 0)
        return false;
    // Sizes the driver cannot allocate are refused here rather than left as a GL error.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (targetWidth <= 0 || targetHeight <= 0 || targetWidth > maxSize || targetHeight > maxSize)
        return false;
    width = targetWidth;
    height = targetHeight;
    internalFormat = format;

    glGenFramebuffers(1, &framebuffer);
    if (framebuffer == 0) {
        Release();
        return false;
    }
    glGenTextures(1, &texture);
    if (texture == 0) {
        Release();
        return false;
    }
    // Integer targets (commands, counts) are written and read as they are, never filtered.
    const bool integer = format == GL_RGBA32UI;
    // No pixels are uploaded, yet GL still rejects a pixel format that does not suit the internal
    // one: GL_RGBA32UI needs GL_RGBA_INTEGER, while GL_RGBA16F ends up with GL_RGBA and GL_FLOAT.
    const GLenum pixelFormat = integer ? GL_RGBA_INTEGER : GL_RGBA;
    const GLenum pixelType = integer ? GL_UNSIGNED_INT : format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    const GLint filter = integer ? GL_NEAREST : GL_LINEAR;
    {
        ffglex::ScopedTextureBinding bind(texture);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, pixelFormat, pixelType, nullptr);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    GLenum status;
    {
        ffglex::ScopedFramebufferBinding bind(framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    Release();
    return false;
}

void RenderTarget::Release() {
    width = 0;
    height = 0;
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    if (renderbuffer != 0) {
        glDeleteRenderbuffers(1, &renderbuffer);
        renderbuffer = 0;
    }
    if (texture != 0) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
}

bool TargetPair::Create(GLint width, GLint height, GLint format) {
    if (targets[0].Create(width, height, format) && targets[1].Create(width, height, format))
        return true;
    // If the second target fails, the first one exists already and has to go too.
    Release();
    return false;
}

void TargetPair::Release() {
    targets[0].Release();
    targets[1].Release();
}

bool OutputSet::Create(std::initializer_list<const RenderTarget*> targets) {
    Release();
    if (targets.size() == 0 || targets.size() > kMaxOutputs)
        return false;
    // The first target sets the size the others must match; formats are not compared. The count
    // check above keeps this from reading an empty list.
    const RenderTarget& first = **targets.begin();
    for (const RenderTarget* target : targets)
        if (!target->Exists() || target->width != first.width || target->height != first.height)
            return false;
    glGenFramebuffers(1, &target_.framebuffer);
    if (target_.framebuffer == 0)
        return false;
    GLenum status;
    {
        ffglex::ScopedFramebufferBinding bind(target_.framebuffer);
        GLenum outputs[kMaxOutputs] = {};
        GLsizei count = 0;
        for (const RenderTarget* target : targets) {
            outputs[count] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(count);
            glFramebufferTexture2D(GL_FRAMEBUFFER, outputs[count], GL_TEXTURE_2D, target->texture, 0);
            ++count;
        }
        // Draw buffers belong to the bound framebuffer, and a new one writes attachment 0 alone.
        // Three targets give attachments 0, 1 and 2.
        glDrawBuffers(count, outputs);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        return false;
    }
    // The texture field stays 0, because the textures belong to the targets.
    target_.width = first.width;
    target_.height = first.height;
    target_.internalFormat = first.internalFormat;
    return true;
}

void OutputSet::Release() {
    if (target_.framebuffer != 0)
        glDeleteFramebuffers(1, &target_.framebuffer);
    target_ = RenderTarget{};
}
