// One layer of a host with two effects on it, in order, as hosts chain effects: the first (the
// keyer) draws the input into an intermediate texture of the viewport's size in the host's
// format, and the second (the effect) takes that texture as its one input. The second draws
// into the host framebuffer, or, to go over the input, into a layer of its own that is then
// put over the untouched input picture (premultiplied "over"), as a host's keyed layer goes
// over the camera's layer. Without a first plug-in the effect reads the input as before. Both
// instances live in the GL context current when the chain is made; it is no plug-in, so it
// draws only through LayerOver and leaves the default state behind.
#pragma once

#include <string>

#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "media/layer_over.h"

namespace qvmedia {

using namespace qvhost;

// The record a host hands over for a framebuffer's texture: all of it is picture.
FFGLTextureStruct FramebufferTexture(const HostFramebuffer& framebuffer);

class LayerChain {
public:
    // `format`: the host's texture format (0 or GL_RGBA8, GL_RGBA16F), also the intermediate's.
    // False with a message when GL fails.
    bool Create(int width, int height, unsigned format, bool keyed, bool overInput, std::string* error);
    void Destroy();
    bool Keyed() const { return keyed_.Valid(); }

    // One frame: `keyer` (null when the chain has none) then `effect`, the result in `target`
    // (of the chain's size). False with the stage that failed.
    bool Process(PluginInstance* keyer, PluginInstance& effect, const InputTexture& input, const HostFramebuffer& target,
                 std::string* error);

private:
    HostFramebuffer keyed_;  // the keyer's output, the effect's input
    HostFramebuffer layer_;  // the effect's output when it goes over the input
    LayerOver over_;
};

}  // namespace qvmedia
