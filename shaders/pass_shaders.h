// Vertex shader and blit of the framework's own full-screen passes.
#pragma once

// uv runs 0..1 over the target, origin bottom left.
inline constexpr const char kQuadVS[] = R"GLSL(#version 410 core
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
out vec2 uv;
void main()
{
    gl_Position = vPosition;
    uv = vUV;
}
)GLSL";

// Copies a render-size picture unchanged; stretching comes from the texture's linear filter. The
// texels come from an 8-bit target, so what it hands over stays within 0..1.
inline constexpr const char kBlitFS[] = R"GLSL(#version 410 core
uniform sampler2D src;
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = texture( src, uv );
}
)GLSL";
