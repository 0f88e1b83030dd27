/*
 * Creates, fills and reads back the textures and framebuffers that a host passes to a plug-in.
 * InputTexture converts an image to GL layout, places it in a possibly larger padded allocation
 * and hands that to HostTexture::Allocate(), while HostFramebuffer pairs a framebuffer with one
 * colour texture and reads through the free ReadPixels functions. A GL name of 0 means an empty
 * object, and creation failures are reported that way. Work on a framebuffer runs inside a scope
 * object that puts the previous bindings back, except in BindForFrame(), whose effect is meant to
 * last.
 */
#include "host/gl_textures.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qvhost {
namespace {

// Restores the framebuffer bindings it found when it goes out of scope.
class FramebufferScope {
public:
    // Draw and read bindings are saved separately because they can differ, and a bind to
    // GL_FRAMEBUFFER overwrites both.
    FramebufferScope() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    ~FramebufferScope() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    // Not copyable, since a copy would restore the bindings a second time, at whatever moment it
    // was destroyed.
    FramebufferScope(const FramebufferScope&) = delete;
    FramebufferScope& operator=(const FramebufferScope&) = delete;

private:
    GLint draw_ = 0, read_ = 0;
};

}  // namespace

// Frees its own texture first, which sets name_ to 0, so the swap leaves the source with 0 and its
// destructor deletes nothing. The self-check is needed because Destroy() would otherwise delete
// the texture being kept. The source keeps its old sizes, so test Valid() rather than the width.
// The move constructor also runs through here.
HostTexture& HostTexture::operator=(HostTexture&& other) noexcept {
    if (this != &other) {
        Destroy();
        std::swap(name_, other.name_);
        width_ = other.width_;
        height_ = other.height_;
        hardwareWidth_ = other.hardwareWidth_;
        hardwareHeight_ = other.hardwareHeight_;
    }
    return *this;
}

bool HostTexture::Allocate(unsigned internalFormat, unsigned type, const void* texels, int width, int height,
                           int hardwareWidth, int hardwareHeight) {
    // The old texture goes first, so after a failure the object is empty rather than still holding
    // its previous picture.
    Destroy();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // An RGBA texel takes at least 4 bytes with the byte type used here, so tightly packed rows
    // already meet this alignment and need no filler bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), hardwareWidth, hardwareHeight, 0, GL_RGBA,
                 type, texels);
    // Only level 0 exists, and the GL default minifying filter uses mipmaps, which would make the
    // texture incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The members are set only past this point, so a failed upload leaves name_ at 0. The check
    // sees any error flag still set, so enter with none pending.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    name_ = name;
    width_ = width;
    height_ = height;
    hardwareWidth_ = hardwareWidth;
    hardwareHeight_ = hardwareHeight;
    return true;
}

// For a 640x360 picture in a 1024x512 allocation, Width is 640 and HardwareWidth 1024, so the
// picture ends at 640 / 1024 = 0.625 of the texture's width. An empty object gives Handle 0.
FFGLTextureStruct HostTexture::Record() const {
    FFGLTextureStruct r;
    r.Width = static_cast<FFUInt32>(width_);
    r.Height = static_cast<FFUInt32>(height_);
    r.HardwareWidth = static_cast<FFUInt32>(hardwareWidth_);
    r.HardwareHeight = static_cast<FFUInt32>(hardwareHeight_);
    r.Handle = name_;
    return r;
}

// Resetting the name makes repeated calls harmless, including the one from the destructor. The
// stored sizes are left as they were.
void HostTexture::Destroy() {
    if (name_ != 0) {
        GLuint texture = name_;
        glDeleteTextures(1, &texture);
        name_ = 0;
    }
}

InputTexture InputTexture::Create(const Image& image, int hardwareWidth, int hardwareHeight,
                                  const uint8_t padding[4], unsigned internalFormat) {
    InputTexture t;
    // The byte count must match exactly, because the row copies below rely on 4 bytes per pixel
    // without gaps.
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) return t;
    const Image gl = ToGlLayout(image);
    // Taking the larger value makes 0 mean the image's own size and keeps an allocation from being
    // smaller than the picture.
    const int hw = std::max(hardwareWidth, gl.width);
    const int hh = std::max(hardwareHeight, gl.height);

    // Whole allocation first (padding), then the visible picture in the bottom-left corner.
    const uint8_t zero[4] = {0, 0, 0, 0};
    const uint8_t* pad = padding ? padding : zero;
    // Rows are hw texels apart, but only the picture's width is copied. For a 3x2 picture in a 4x4
    // allocation the buffer has 64 bytes, row 1 starts at byte 16 and receives 12 bytes, and its
    // last texel keeps the padding.
    std::vector<uint8_t> fill(static_cast<size_t>(hw) * hh * 4);
    for (size_t i = 0; i < fill.size(); i += 4) std::memcpy(&fill[i], pad, 4);
    for (int y = 0; y < gl.height; ++y)
        std::memcpy(&fill[(static_cast<size_t>(y) * hw) * 4], gl.At(0, y), static_cast<size_t>(gl.width) * 4);

    // The result can be ignored: on failure name_ stays 0, so the caller sees Valid() as false.
    t.Allocate(internalFormat != 0 ? internalFormat : GL_RGBA8, GL_UNSIGNED_BYTE, fill.data(), gl.width, gl.height, hw,
               hh);
    return t;
}

// Sizes are compared with the visible picture, not the allocation. Storage is reused through
// glTexSubImage2D at offset (0, 0), so the texture name stays valid for records already handed
// out.
bool InputTexture::Upload(const Image& image) {
    if (name_ == 0 || image.width != width_ || image.height != height_ ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return false;
    const Image gl = ToGlLayout(image);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, gl.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

// Works like the HostTexture version, with both names swapped after Destroy() has zeroed them, so
// each GL object keeps exactly one owner.
HostFramebuffer& HostFramebuffer::operator=(HostFramebuffer&& other) noexcept {
    if (this != &other) {
        Destroy();
        std::swap(fbo_, other.fbo_);
        std::swap(texture_, other.texture_);
        width_ = other.width_;
        height_ = other.height_;
    }
    return *this;
}

HostFramebuffer HostFramebuffer::Create(int width, int height, unsigned internalFormat) {
    HostFramebuffer f;
    if (width <= 0 || height <= 0) return f;
    GLuint texture = 0, fbo = 0;
    glGenTextures(1, &texture);
    glGenFramebuffers(1, &fbo);
    // Stored before the check so that Destroy() frees whichever name was generated if the other
    // one failed.
    f.texture_ = texture;
    f.fbo_ = fbo;
    f.width_ = width;
    f.height_ = height;
    if (texture == 0 || fbo == 0) {
        f.Destroy();
        return f;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint format = internalFormat != 0 ? static_cast<GLint>(internalFormat) : GL_RGBA8;
    // No texels are passed, so the content is undefined until the Clear() at the end. The format
    // and type describe only the absent data, which is why the byte type also works with a float
    // internal format.
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    bool complete = false;
    {
        // The inner block ends the scope before the result is tested, so the previous bindings are
        // back on the failure path too.
        FramebufferScope scope;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete || glGetError() != GL_NO_ERROR) {
        f.Destroy();
        return f;
    }
    f.Clear(0.f, 0.f, 0.f, 0.f);
    return f;
}

// Leaves its bindings and viewport in place, so the caller has to put back its own afterwards.
void HostFramebuffer::BindForFrame() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

// The scope object covers only framebuffer bindings, so the clear colour is saved and restored by
// hand. glClear obeys the scissor test and colour mask, so those must be at their defaults for the
// whole attachment to be cleared.
void HostFramebuffer::Clear(float r, float g, float b, float a) const {
    FramebufferScope scope;
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

std::vector<uint8_t> HostFramebuffer::ReadRGBA8() const {
    FramebufferScope scope;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    return ReadPixelsRGBA8(0, 0, width_, height_);
}

std::vector<float> HostFramebuffer::ReadFloat() const {
    FramebufferScope scope;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    return ReadPixelsFloat(0, 0, width_, height_);
}

Image HostFramebuffer::ReadImage() const {
    // The alpha and origin tags must match what ReadRGBA8() delivers: values as stored in the
    // attachment, with GL's bottom row first.
    Image image(width_, height_, Alpha::Premultiplied, Origin::BottomLeft);
    image.rgba = ReadRGBA8();
    return image;
}

// The framebuffer goes first, which drops its hold on the attached texture, so deleting the
// texture can then release the storage.
void HostFramebuffer::Destroy() {
    if (fbo_ != 0) {
        GLuint fbo = fbo_;
        glDeleteFramebuffers(1, &fbo);
        fbo_ = 0;
    }
    if (texture_ != 0) {
        GLuint texture = texture_;
        glDeleteTextures(1, &texture);
        texture_ = 0;
    }
}

// Negative sizes count as 0, so a width of -5 gives an empty vector and no GL call. It reads from
// whatever framebuffer is bound for reading, which the HostFramebuffer methods select beforehand.
std::vector<uint8_t> ReadPixelsRGBA8(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
    if (pixels.empty()) return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Sized in floats, not bytes: a 2x3 rectangle needs 2 * 3 * 4 = 24 floats.
std::vector<float> ReadPixelsFloat(int x, int y, int width, int height) {
    std::vector<float> pixels(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
    if (pixels.empty()) return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

// Asks GL for the level 0 size, so the result includes padding: a 3x2 picture in a 4x4 allocation
// returns 64 bytes. On return, unit 0 is active with no 2D texture bound, whatever was bound there
// before. Either size pointer may be null.
std::vector<uint8_t> ReadTextureRGBA8(FFGLuint texture, int* width, int* height) {
    GLint w = 0, h = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (!pixels.empty()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

}  // namespace qvhost
