// Frames between a frei0r host's memory (RGBA8888, straight alpha, top row first) and the GL
// objects an FFGL host hands the plug-in (premultiplied, bottom row first), through pixel
// buffer objects: the upload is written into a fresh buffer that GL copies from on its own
// time, and the read back waits only for the frame it reads. The conversions are the ones
// qv-render uses (host/image.h), so both hosts give the plug-in and the user the same bytes.
// Made, used and destroyed with the same GL context current.
#pragma once

#include <cstdint>

#include "host/gl_textures.h"

namespace qvhost {

class PixelTransfer {
public:
    PixelTransfer() = default;
    ~PixelTransfer();
    PixelTransfer(const PixelTransfer&) = delete;
    PixelTransfer& operator=(const PixelTransfer&) = delete;

    // The input texture and the host framebuffer of width x height, and two pixel buffers.
    bool Create(int width, int height);

    // `frame` (width x height pixels) into the input texture.
    bool Upload(const uint32_t* frame);
    // The host framebuffer into `frame`.
    bool Read(uint32_t* frame);

    const qvhost::InputTexture& Input() const { return input_; }
    const qvhost::HostFramebuffer& Target() const { return target_; }

private:
    size_t Bytes() const { return static_cast<size_t>(width_) * height_ * 4; }

    int width_ = 0, height_ = 0;
    qvhost::InputTexture input_;
    qvhost::HostFramebuffer target_;
    unsigned unpack_ = 0, pack_ = 0;
};

}  // namespace qvhost
