// Debris bins: for each cell of a coarse grid over the frame, the pieces the draw pass has to
// look at there, as 96 bits in four floats of 24 bits each (exact in 32-bit float). A piece
// is in a cell when the circle where it can show touches the cell, or, in the bottom strip,
// when it is alive and low enough to cast a floor shadow. The draw pass then visits only
// those pieces, which gives the same picture as visiting all 96 while costing far less per
// pixel.
#pragma once

inline constexpr const char kDebrisBinsFS[] = R"GLSL(#version 410 core
uniform sampler2D viewTex;  // row 0: cp, reach squared, life; row 1: height above the floor line
uniform float aspect;
uniform vec2 grid;          // cells across and up
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec2 cell = floor( gl_FragCoord.xy );
    vec2 lo = cell / grid;
    vec2 hi = ( cell + 1.0 ) / grid;
    vec2 pLo = vec2( lo.x * aspect, lo.y );
    vec2 pHi = vec2( hi.x * aspect, hi.y );
    bool bottom = lo.y < 0.08;
    // Integer bits: exp2 is only accurate to a few ULP, and at 2^23 one ULP is a whole bit.
    uvec4 words = uvec4( 0u );
    for ( int i = 0; i < 96; ++i )
    {
        vec4 w0 = texelFetch( viewTex, ivec2( i, 0 ), 0 );
        float life = w0.w;
        vec2 d = max( max( pLo - w0.xy, w0.xy - pHi ), 0.0 );
        float reach = sqrt( w0.z ) * 1.001 + 1e-4;  // generous against rounding: the draw pass tests exactly
        bool hit = life > 0.0 && dot( d, d ) <= reach * reach;
        hit = hit || ( bottom && texelFetch( viewTex, ivec2( i, 1 ), 0 ).x < 0.2 && life >= 0.001 );
        if ( hit )
            words[i / 24] |= 1u << uint( i % 24 );
    }
    fragColor = vec4( words );  // below 2^24: exact in float
}
)GLSL";
