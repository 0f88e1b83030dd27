// The bench's own passes, drawn for comparison with the plug-in: a full-screen quad (two
// triangles, as the plug-in draws it) with a bare texture copy or a one-pass thermal shader
// at the plug-in's default parameter values.
#pragma once

#include <string>

#include "host/gl_textures.h"
#include "shell/fullscreen_quad.h"
#include "shell/shader_program.h"

namespace qvbench {

class ReferencePasses {
public:
    ReferencePasses() = default;
    ~ReferencePasses();
    ReferencePasses(const ReferencePasses&) = delete;
    ReferencePasses& operator=(const ReferencePasses&) = delete;

    bool Create(std::string* error);

    // Both draw into the bound framebuffer over the whole viewport and leave the context
    // as the host state contract wants it (no program, no vertex array, no texture bound).
    void Copy(const qvhost::InputTexture& input, int width, int height);
    void Thermal(const qvhost::InputTexture& input, int width, int height, float time);

private:
    void Draw(ShaderProgram& program, const qvhost::InputTexture& input, int width, int height, float time);

    // Programs and quad of the plug-in's own kinds, so both sides draw the same way.
    ShaderProgram copy_;
    ShaderProgram thermal_;
    FullscreenQuad quad_;
};

}  // namespace qvbench
