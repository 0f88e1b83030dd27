// GLSL of the host's own layer draw: a texture's visible part stretched over the whole
// viewport. Drawn once with blending off (the input picture, the bottom layer) and once with
// premultiplied "over" blending (the chain's output on top). The quad comes from the vertex id,
// so no buffer is needed.
#pragma once

namespace qvmedia {

constexpr const char* kLayerVertexShader = R"(#version 410 core
uniform vec2 uVisible;  // the picture's share of the texture's allocation
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner * uVisible;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kLayerFragmentShader = R"(#version 410 core
uniform sampler2D uLayer;
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = texture(uLayer, vUv);
}
)";

}  // namespace qvmedia
