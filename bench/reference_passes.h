// The bench's own passes, drawn for comparison with the plug-in: a full-screen quad (two
// triangles, as the plug-in draws it) with a bare texture copy or a one-pass thermal shader
// at the plug-in's default parameter values.
#pragma once

#include <string>

#include "host/gl_textures.h"
#include "platform/ffgl.h"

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
    void Copy(const qvhost::InputTexture& input, int width, int height) const;
    void Thermal(const qvhost::InputTexture& input, int width, int height, float time) const;

private:
    void Draw(FFGLuint program, const qvhost::InputTexture& input, int width, int height, float time) const;

    FFGLuint copy_ = 0, thermal_ = 0, vao_ = 0;
};

}  // namespace qvbench
