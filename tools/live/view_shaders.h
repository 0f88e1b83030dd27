// GLSL of qv-live's one draw: the plug-in's output (premultiplied) scaled into a rectangle of
// the window over a checkerboard or black. The rectangle comes from the vertex id, so no
// buffer is needed.
#pragma once

namespace qvlive {

constexpr const char* kViewVertexShader = R"(#version 410 core
uniform vec4 uRect;  // x0, y0, x1, y1 in clip space
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner;
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";

constexpr const char* kViewFragmentShader = R"(#version 410 core
uniform sampler2D uOutput;
uniform int uChecker;  // 0: black behind the picture
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 picture = texture(uOutput, vUv);
    ivec2 cell = ivec2(gl_FragCoord.xy) / 12;
    float grey = uChecker != 0 ? (((cell.x + cell.y) & 1) == 0 ? 0.42 : 0.62) : 0.0;
    fragColor = vec4(picture.rgb + (1.0 - picture.a) * vec3(grey), 1.0);
}
)";

}  // namespace qvlive
