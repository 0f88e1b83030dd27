// Shader of the effect memory's echo capture (drawn with kQuadVS).
#pragma once

// Copies the visible part of the input over the whole slot, premultiplied as delivered.
inline constexpr const char kEchoCopyFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = texture( inputTexture, uv * maxUV );
}
)GLSL";
