// Host-side GL objects for driving a plug-in: the input texture a host hands over (RGBA8,
// premultiplied, picture in the bottom-left visible part of a possibly larger allocation)
// and the host framebuffer the plug-in draws into. Every helper leaves the context in the
// default state (texture unit 0 active, nothing bound) except BindForFrame, which binds the
// host framebuffer and sets the viewport as a host does before a frame.
// Objects are move-only and delete their GL names in the destructor: destroy them while
// the context that made them is current.
#pragma once

#include <cstdint>
#include <vector>

#include "host/image.h"
#include "platform/ffgl.h"

namespace qvhost {

// A texture a host hands over: the picture occupies texels [0, width) x [0, height) of a
// hardwareWidth x hardwareHeight allocation. Linear filtering, clamp to edge.
class HostTexture {
public:
    HostTexture() = default;
    ~HostTexture() { Destroy(); }
    HostTexture(HostTexture&& other) noexcept { *this = static_cast<HostTexture&&>(other); }
    HostTexture& operator=(HostTexture&& other) noexcept;
    HostTexture(const HostTexture&) = delete;
    HostTexture& operator=(const HostTexture&) = delete;

    bool Valid() const { return name_ != 0; }
    FFGLuint Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int HardwareWidth() const { return hardwareWidth_; }
    int HardwareHeight() const { return hardwareHeight_; }
    // The record a host puts into ProcessOpenGLStruct.
    FFGLTextureStruct Record() const;

    void Destroy();

protected:
    // Allocates the hardware size with `texels` (RGBA rows of `type`, bottom row first) and
    // records the visible size; false, and nothing kept, when GL fails.
    bool Allocate(unsigned internalFormat, unsigned type, const void* texels, int width, int height,
                  int hardwareWidth, int hardwareHeight);

    FFGLuint name_ = 0;
    int width_ = 0, height_ = 0, hardwareWidth_ = 0, hardwareHeight_ = 0;
};

class InputTexture : public HostTexture {
public:
    // Uploads `image` (any convention; converted to premultiplied, bottom row first) into a
    // GL_RGBA8 texture of hardwareWidth x hardwareHeight (0 = the image size; never less
    // than it). The picture occupies texels [0, width) x [0, height); the rest is filled
    // with `padding` (premultiplied RGBA8), transparent black by default. Linear filtering,
    // clamp to edge. A host that mixes in float hands over GL_RGBA16F (`internalFormat`; 0 is
    // GL_RGBA8): the same 8-bit values, stored as half floats. Returns an empty texture (Valid()
    // false) on failure.
    static InputTexture Create(const Image& image, int hardwareWidth = 0, int hardwareHeight = 0,
                               const uint8_t padding[4] = nullptr, unsigned internalFormat = 0);

    // Replaces the visible picture with `image` of the same width and height (any
    // convention), as a host does from one frame to the next; the padding stays. False when
    // the sizes differ or GL fails.
    bool Upload(const Image& image);
};

class HostFramebuffer {
public:
    HostFramebuffer() = default;
    ~HostFramebuffer() { Destroy(); }
    HostFramebuffer(HostFramebuffer&& other) noexcept { *this = static_cast<HostFramebuffer&&>(other); }
    HostFramebuffer& operator=(HostFramebuffer&& other) noexcept;
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    // A framebuffer with one texture attachment of width x height, cleared to transparent
    // black. `internalFormat` 0 means GL_RGBA8; hosts that mix in float also hand over
    // GL_RGBA16F or GL_RGBA32F framebuffers. Returns an empty object (Valid() false) on failure.
    static HostFramebuffer Create(int width, int height, unsigned internalFormat = 0);

    bool Valid() const { return fbo_ != 0; }
    FFGLuint Framebuffer() const { return fbo_; }
    FFGLuint ColorTexture() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Binds it as draw and read framebuffer and sets the viewport to (0, 0, width, height).
    void BindForFrame() const;
    // Clears it to `rgba` (premultiplied, 0..1); restores the previous bindings.
    void Clear(float r, float g, float b, float a) const;

    // Reads the whole attachment, bottom row first, premultiplied as stored; restores the
    // previous read binding and pack state.
    std::vector<uint8_t> ReadRGBA8() const;
    std::vector<float> ReadFloat() const;  // same, as floats 0..1
    // ReadRGBA8 wrapped in an Image (premultiplied, bottom-left origin).
    Image ReadImage() const;

    void Destroy();

private:
    FFGLuint fbo_ = 0;
    FFGLuint texture_ = 0;
    int width_ = 0, height_ = 0;
};


// Reads a rectangle of the framebuffer bound for reading, bottom row first, tightly packed.
std::vector<uint8_t> ReadPixelsRGBA8(int x, int y, int width, int height);
std::vector<float> ReadPixelsFloat(int x, int y, int width, int height);

// Reads a 2D texture's level 0 (allocated size) through glGetTexImage, bottom row first.
std::vector<uint8_t> ReadTextureRGBA8(FFGLuint texture, int* width = nullptr, int* height = nullptr);

}  // namespace qvhost
