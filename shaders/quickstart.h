// Texts the quick-start layer puts around every effect fragment shader.
#pragma once

// Standard uniforms every effect program declares.
inline constexpr const char kStandardFragmentHeader[] =
    "\n\t\t#version 410 core\n\t\tout vec4 fragColor;\n\t\tuniform vec2 resolution;\n\t\tuniform float time;"
    "\n\t\tuniform float deltaTime;\n\t\tuniform int frame;\n\t\tuniform float bpm;\n\t\tuniform float phase;\n\t";

// What an effect (one input) adds to the header.
inline constexpr const char kEffectInputDeclarations[] = "\n\t\tin vec2 i_uv;\n\t\tuniform sampler2D inputTexture;\n\t";

// Vertex shader of the effect's own programs: i_uv arrives already scaled into the used part
// of the host texture.
inline constexpr const char kEffectVS[] =
    "\n\t\t#version 410 core\n\t\tuniform vec2 maxUV;\n\n\t\tlayout( location = 0 ) in vec4 vPosition;"
    "\n\t\tlayout( location = 1 ) in vec2 vUV;\n\n\t\tout vec2 i_uv;\n\n\t\tvoid main()\n\t\t{"
    "\n\t\t\tgl_Position = vPosition;\n\t\t\ti_uv = vUV * maxUV;\n\t\t}\n\t";
