// An offscreen picture: a 2D texture that is the only colour attachment of its own framebuffer.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/gl.h"

struct RenderTarget {
    GLint width = 0;
    GLint height = 0;
    GLint internalFormat = 0;  // GL_RGBA8, GL_RG16F, GL_RGBA16F, GL_RGBA32F, ...
    GLuint framebuffer = 0;    // the target exists while this is not 0
    GLuint renderbuffer = 0;
    GLuint texture = 0;

    // Refuses (false, nothing changed) when the target exists; never resizes.
    bool Create(GLint targetWidth, GLint targetHeight, GLint format);
    // Deletes the GL objects; the format is kept. Releasing twice does nothing.
    void Release();
    bool Exists() const { return framebuffer != 0; }
};

// Two targets of one size and format; `current` names the one readers use.
struct TargetPair {
    RenderTarget targets[2];
    int current = 0;

    RenderTarget& Current() { return targets[current]; }
    RenderTarget& Other() { return targets[1 - current]; }
    void Flip() { current = 1 - current; }
    bool Create(GLint width, GLint height, GLint format);  // both or neither
    void Release();
    bool Exists() const { return targets[0].Exists() && targets[1].Exists(); }
};

// One framebuffer over the textures of up to four targets of one size, as colour outputs 0, 1, ...
// in order, so a single pass writes them all. The targets keep their textures; this owns only the
// framebuffer.
class OutputSet {
public:
    static constexpr size_t kMaxOutputs = 4;
    // Releases any earlier framebuffer first; false (nothing left) when a target is missing or of
    // another size, or the set is incomplete.
    bool Create(std::initializer_list<const RenderTarget*> targets);
    void Release();
    bool Exists() const { return target_.framebuffer != 0; }
    // What a pass draws into: the framebuffer at the first target's size.
    const RenderTarget& Target() const { return target_; }

private:
    RenderTarget target_;
};
