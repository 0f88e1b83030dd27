// The box of what the key holds, reduced on the GPU and read back frames later: each frame's
// result goes into one of a few pixel-pack buffers behind a fence, and a buffer is read only once
// its fence has passed, so a frame never waits for the GPU.
#pragma once

#include "gl/render_target.h"
#include "keyer/framing.h"

namespace keyer {

class PersonBoxReader {
public:
    static constexpr int kRing = 3;

    bool Create();
    void Release();
    // Starts copying the 1 x 1 RGBA32F box of `box` into the next free buffer; skipped when
    // every buffer still waits for its fence.
    void Capture(const RenderTarget& box);
    // The oldest box whose copy has landed, if any (its buffer is free again).
    bool Poll(PersonBox* box);

    // The four values of a box texel (smallest u, v; one minus the largest u, v) as a box.
    static PersonBox Decode(const float texel[4]);

private:
    GLuint buffers_[kRing] = {};
    GLsync fences_[kRing] = {};
    int next_ = 0;    // buffer the next capture writes
    int oldest_ = 0;  // buffer Poll reads next
    int pending_ = 0;
};

}  // namespace keyer
