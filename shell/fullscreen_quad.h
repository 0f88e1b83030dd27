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
    // The quad `instances` times; the vertex shader places each instance (gl_InstanceID).
    void DrawInstanced(int instances) const;
    bool Exists() const { return vertexArray_ != 0 && vertexBuffer_ != 0; }

private:
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
};
