// Two triangles covering the viewport; every full-screen pass draws with it.
#pragma once

#include "platform/gl.h"

class FullscreenQuad {
public:
    // Vertex layout: u, v, then x, y, z (20 bytes); attribute 0 = position, 1 = uv.
    bool Create();
    void Release();
    // Nothing is drawn while either GL name is missing.
    void Draw() const;
    // Draws with the glDrawArraysIndirect command at byte offset in buffer (six vertices once, or
    // no instance: nothing). The host's indirect buffer binding is restored.
    void DrawIndirect(GLuint buffer, GLintptr offset) const;
    bool Exists() const { return vertexArray_ != 0 && vertexBuffer_ != 0; }

private:
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
};
