// A host's layer over another: the input picture drawn into the host framebuffer as the bottom
// layer, then the top layer's texture (premultiplied) blended over it, as a mixer puts a keyed
// layer over the camera's. Host-side GL of its own: it changes blending only for its own draw
// and leaves the default state behind (nothing bound, blending off, the default factors).
#pragma once

#include <string>

#include "host/gl_textures.h"
#include "platform/ffgl.h"

namespace qvmedia {

using namespace qvhost;

class LayerOver {
public:
    LayerOver() = default;
    ~LayerOver() { Destroy(); }
    LayerOver(const LayerOver&) = delete;
    LayerOver& operator=(const LayerOver&) = delete;

    // Compiles the program in the current context; false with a message.
    bool Create(std::string* error);
    bool Valid() const { return program_ != 0; }
    // `bottom` (its visible part, stretched to the target's size) into `target`, then `top`
    // (the whole texture) over it: result = top + (1 - top alpha) x bottom.
    void Draw(const FFGLTextureStruct& bottom, const FFGLTextureStruct& top, const HostFramebuffer& target) const;
    void Destroy();

private:
    unsigned program_ = 0, vao_ = 0;
    int visibleLocation_ = -1, layerLocation_ = -1;
};

}  // namespace qvmedia
