/*
 * Composites two textures into a host framebuffer with one program and two draws of the same quad,
 * the bottom one first and the top one blended over it. Create must have succeeded before Draw,
 * which otherwise returns without drawing.
 */
#include "media/layer_over.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include "media/gl_program.h"
#include "media/layer_over_shaders.h"

namespace qvmedia {

bool LayerOver::Create(std::string* error) {
    Destroy();
    program_ = BuildProgram(kLayerVertexShader, kLayerFragmentShader, "layer", error);
    if (!program_) return false;
    visibleLocation_ = glGetUniformLocation(program_, "uVisible");
    layerLocation_ = glGetUniformLocation(program_, "uLayer");
    // The corners come from gl_VertexID, but a core profile still needs a bound vertex array to
    // draw.
    glGenVertexArrays(1, &vao_);
    return true;
}

void LayerOver::Draw(const FFGLTextureStruct& bottom, const FFGLTextureStruct& top, const HostFramebuffer& target) const {
    if (!Valid()) return;
    // Texture coordinates end at this share: a picture 640 wide in a texture 1024 wide gives
    // 0.625. An allocation of 0 counts as fully visible, which avoids dividing by zero.
    auto share = [](FFUInt32 visible, FFUInt32 allocated) {
        return allocated > 0 ? static_cast<float>(visible) / static_cast<float>(allocated) : 1.0f;
    };
    target.BindForFrame();
    glUseProgram(program_);
    glUniform1i(layerLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glUniform2f(visibleLocation_, share(bottom.Width, bottom.HardwareWidth), share(bottom.Height, bottom.HardwareHeight));
    glBindTexture(GL_TEXTURE_2D, bottom.Handle);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUniform2f(visibleLocation_, share(top.Width, top.HardwareWidth), share(top.Height, top.HardwareHeight));
    glBindTexture(GL_TEXTURE_2D, top.Handle);
    glEnable(GL_BLEND);
    // The top colour already contains its alpha, so it is added whole: 0.25 at alpha 0.5 over 1.0
    // gives 0.25 + 0.5 x 1.0 = 0.75.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

void LayerOver::Destroy() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    program_ = vao_ = 0;
}

}  // namespace qvmedia
