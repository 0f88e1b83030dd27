/*
 * Runs one frame through an optional keyer and then the effect, with up to two intermediate
 * framebuffers. Create allocates just the ones asked for, and Process goes by their validity to
 * choose the route. The keyer's output replaces the picture as the effect's input, and the
 * effect's own layer, when there is one, is put over the untouched picture in the target.
 */
#include "media/layer_chain.h"

namespace qvmedia {

FFGLTextureStruct FramebufferTexture(const HostFramebuffer& framebuffer) {
    FFGLTextureStruct record{};
    // Visible and allocated sizes are equal, so LayerOver::Draw gets a share of 1 and samples the
    // whole texture.
    record.Width = record.HardwareWidth = static_cast<FFUInt32>(framebuffer.Width());
    record.Height = record.HardwareHeight = static_cast<FFUInt32>(framebuffer.Height());
    record.Handle = framebuffer.ColorTexture();
    return record;
}

bool LayerChain::Create(int width, int height, unsigned format, bool keyed, bool overInput, std::string* error) {
    // A repeated Create starts from nothing, so a buffer of an earlier setup cannot switch on a
    // route in Process.
    Destroy();
    if (keyed) {
        keyed_ = HostFramebuffer::Create(width, height, format);
        if (!keyed_.Valid()) return (*error = "cannot create the keyer's output texture", false);
    }
    if (overInput) {
        layer_ = HostFramebuffer::Create(width, height, format);
        if (!layer_.Valid()) return (*error = "cannot create the effect's layer", false);
        if (!over_.Create(error)) return false;
    }
    return true;
}

void LayerChain::Destroy() {
    keyed_.Destroy();
    layer_.Destroy();
    over_.Destroy();
}

bool LayerChain::Process(PluginInstance* keyer, PluginInstance& effect, const InputTexture& input,
                         const HostFramebuffer& target, std::string* error) {
    const FFGLTextureStruct picture = input.Record();
    FFGLTextureStruct effectInput = picture;
    if (keyer && keyed_.Valid()) {
        keyed_.BindForFrame();
        if (keyer->ProcessFrame(&picture, keyed_.Framebuffer()) != FF_SUCCESS)
            return (*error = "the keyer's process frame (code 17) failed", false);
        effectInput = FramebufferTexture(keyed_);
    }
    const HostFramebuffer& drawn = layer_.Valid() ? layer_ : target;
    drawn.BindForFrame();
    if (effect.ProcessFrame(&effectInput, drawn.Framebuffer()) != FF_SUCCESS)
        return (*error = "process frame (code 17) failed", false);
    if (layer_.Valid()) over_.Draw(picture, FramebufferTexture(layer_), target);
    return true;
}

}  // namespace qvmedia
