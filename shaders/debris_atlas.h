// Debris atlas: 12 x 8 tiles of 32 x 32 texels, piece i in column i mod 12, row i div 12.
// A tile is captured from the effect output only in the frame its piece is born; every other
// texel is copied from the previous atlas.
#pragma once

inline constexpr const char kDebrisAtlasFS[] = R"GLSL(#version 410 core
uniform sampler2D fxTex;      // effect output of this frame
uniform sampler2D prevAtlas;  // atlas of the previous frame
uniform sampler2D s0Tex;      // state just written: pos.xy (the birth point), vel.xy
uniform sampler2D s2Tex;      // state just written: size, seed, spawned, lifeS
uniform float aspect;
in vec2 uv;
out vec4 fragColor;

void main()
{
    ivec2 t = clamp( ivec2( floor( uv * vec2( 12.0, 8.0 ) ) ), ivec2( 0 ), ivec2( 11, 7 ) );
    int i = 12 * t.y + t.x;
    vec4 r2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
    if ( r2.b < 0.5 )
    {
        fragColor = texelFetch( prevAtlas, ivec2( gl_FragCoord.xy ), 0 );
        return;
    }
    // The square of half-size `size` frame heights around the birth point, square in true
    // space; outside the frame the edge texels repeat (clamp to edge).
    vec2 loc = fract( uv * vec2( 12.0, 8.0 ) ) * 2.0 - 1.0;
    vec2 c = texelFetch( s0Tex, ivec2( i, 0 ), 0 ).rg;
    fragColor = texture( fxTex, c + loc * r2.r * vec2( 1.0 / aspect, 1.0 ) );
}
)GLSL";
