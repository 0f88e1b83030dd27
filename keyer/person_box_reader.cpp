/*
 * Brings the key's box from the GPU to the CPU through a ring of buffers. Capture fills the slot
 * at next_ and Poll empties the one at oldest_, so boxes come out in the order they went in. When
 * the two indices are equal the ring is either full or empty, and pending_ tells which.
 */
#include "keyer/person_box_reader.h"

#include <cmath>
#include <cstring>

#include "gl/binding_guards.h"

namespace keyer {

bool PersonBoxReader::Create() {
    if (buffers_[0] != 0)
        return true;
    glGenBuffers(kRing, buffers_);
    for (GLuint buffer : buffers_)
        if (buffer == 0) {
            Release();
            return false;
        }
    ffglex::ScopedPixelPackBuffer bind(0);
    for (GLuint buffer : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, 4 * sizeof(float), nullptr, GL_STREAM_READ);
    }
    return true;
}

void PersonBoxReader::Release() {
    for (GLsync& fence : fences_) {
        if (fence)
            glDeleteSync(fence);
        fence = nullptr;
    }
    for (GLuint& buffer : buffers_) {
        if (buffer != 0)
            glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    next_ = oldest_ = pending_ = 0;
}

void PersonBoxReader::Capture(const RenderTarget& box) {
    if (buffers_[0] == 0 || !box.Exists() || pending_ == kRing)
        return;
    {
        ffglex::ScopedFramebufferBinding framebuffer(box.framebuffer);
        ffglex::ScopedPixelPackBuffer pack(buffers_[next_]);
        // With a pixel-pack buffer bound, the null pointer is an offset of zero into that buffer,
        // and the copy is queued instead of awaited.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, nullptr);
    }
    fences_[next_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    next_ = (next_ + 1) % kRing;
    ++pending_;
}

bool PersonBoxReader::Poll(PersonBox* box) {
    if (pending_ == 0)
        return false;
    GLsync& fence = fences_[oldest_];
    if (fence) {
        // A timeout of zero asks for the fence's state without waiting; an unfinished copy stays
        // pending for a later call.
        const GLenum state = glClientWaitSync(fence, 0, 0);
        if (state == GL_TIMEOUT_EXPIRED)
            return false;
        glDeleteSync(fence);
        fence = nullptr;
    }
    // Twos lie outside 0..1, so if the mapping fails Decode sees the same thing as for an empty
    // key.
    float texel[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    {
        ffglex::ScopedPixelPackBuffer pack(buffers_[oldest_]);
        if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, sizeof texel, GL_MAP_READ_BIT)) {
            std::memcpy(texel, mapped, sizeof texel);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
    }
    oldest_ = (oldest_ + 1) % kRing;
    --pending_;
    *box = Decode(texel);
    return true;
}

PersonBox PersonBoxReader::Decode(const float texel[4]) {
    PersonBox box;
    // The test is written as a negation so that NaN, which fails every comparison, is turned away
    // too.
    for (int i = 0; i < 4; ++i)
        if (!(texel[i] >= 0.0f && texel[i] <= 1.0f))
            return box;  // nobody (2), or nothing sensible read back
    box.u0 = texel[0];
    box.v0 = texel[1];
    // The last two values are distances from the far sides: a texel of 0.2, 0.1, 0.3, 0 becomes u
    // 0.2 to 0.7 and v 0.1 to 1.
    box.u1 = 1.0f - texel[2];
    box.v1 = 1.0f - texel[3];
    box.found = box.u1 >= box.u0 && box.v1 >= box.v0;
    return box;
}

}  // namespace keyer
