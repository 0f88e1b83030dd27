// The input stabiliser: steadies the flickering alpha of keyed footage at the silhouette.
#pragma once

// Alpha follows at least `amin` of any change per frame and takes a jump of 0.45 or more at once;
// the colour is this frame's wherever its alpha is above 0.02, else the previous output's. The
// result is premultiplied again with the steadied alpha. A non-finite host texel counts as
// transparent black.
inline constexpr const char kStabInputFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

vec4 finiteTap( vec4 c ) { return clamp( mix( c, vec4( 0.0 ), bvec4( ivec4( isnan( c ) ) | ivec4( isinf( c ) ) ) ), 0.0, 1.0 ); }

void main()
{
    vec4 c = finiteTap( texture( inputTexture, uv ) );
    vec4 p = texture( prevTex, uv );
    float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
    float as = warm > 0.5 ? mix( p.a, c.a, k ) : c.a;
    vec3 rgb = c.a > 0.02 ? c.rgb / c.a : ( p.a > 1e-3 ? p.rgb / p.a : vec3( 0.0 ) );
    fragColor = vec4( rgb * as, as );
}
)GLSL";
