/*
 * Moves each frame into Input() with Upload and brings what was drawn into Target() back with
 * Read, after Create has sized both. Each direction flips the rows and converts alpha straight
 * between the caller's memory and a mapped buffer, with no copy in between. The pixel buffer
 * bindings go back to 0 each time, because while one is bound GL takes pixel pointers as buffer
 * offsets.
 */
#include "host/pixel_transfer.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include "host/image.h"

namespace qvhost {

PixelTransfer::~PixelTransfer() {
    GLuint buffers[2] = {unpack_, pack_};
    // Skipped if Create never ran, when GL may not be loaded; glDeleteBuffers ignores a zero name.
    if (unpack_ != 0 || pack_ != 0) glDeleteBuffers(2, buffers);
}

bool PixelTransfer::Create(int width, int height) {
    width_ = width;
    height_ = height;
    input_ = qvhost::InputTexture::Create(qvhost::Image(width, height, qvhost::Alpha::Premultiplied,
                                                        qvhost::Origin::BottomLeft));
    target_ = qvhost::HostFramebuffer::Create(width, height);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    unpack_ = buffers[0];
    pack_ = buffers[1];
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack_);
    // Sized once and reused by each Read, 8294400 bytes at 1920 x 1080; the unpack buffer gets its
    // store in Upload.
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(Bytes()), nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return input_.Valid() && target_.Valid() && unpack_ != 0 && pack_ != 0 && glGetError() == GL_NO_ERROR;
}

bool PixelTransfer::Upload(const uint32_t* frame) {
    const auto* in = reinterpret_cast<const uint8_t*>(frame);
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack_);
    // A new store each frame: GL may still be copying the last one into the texture.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(Bytes()), nullptr, GL_STREAM_DRAW);
    // Invalidating leaves the old contents undefined, so the loop must write every row.
    auto* texels = static_cast<uint8_t*>(glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(Bytes()),
                                                          GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    bool ok = texels != nullptr;
    if (ok) {
        // At height 4, row 0 of the buffer, the bottom one, comes from row 3 of `frame`.
        for (int y = 0; y < height_; ++y)
            qvhost::PremultiplyRow(in + rowBytes * (height_ - 1 - y), texels + rowBytes * y, width_);
        // GL_FALSE means the buffer's contents were lost while mapped, so they are not copied to
        // the texture.
        ok = glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER) == GL_TRUE;
    }
    if (ok) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input_.Name());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return ok && glGetError() == GL_NO_ERROR;
}

bool PixelTransfer::Read(uint32_t* frame) {
    auto* out = reinterpret_cast<uint8_t*>(frame);
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Framebuffer());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With the pack buffer bound, null is offset 0 and the call can return before the pixels
    // arrive; the mapping below waits for them.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const auto* texels = static_cast<const uint8_t*>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(Bytes()), GL_MAP_READ_BIT));
    bool ok = texels != nullptr;
    if (ok) {
        for (int y = 0; y < height_; ++y)
            qvhost::UnpremultiplyRow(texels + rowBytes * y, out + rowBytes * (height_ - 1 - y), width_);
        ok = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return ok && glGetError() == GL_NO_ERROR;
}

}  // namespace qvhost
