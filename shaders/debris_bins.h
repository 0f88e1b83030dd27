// Debris bins: for each cell of a coarse grid over the frame, the pieces the draw pass has to
// look at there, as 96 bits in four floats of 24 bits each (exact in 32-bit float). A piece
// is in a cell when the circle where it can show touches the cell, or, in the bottom strip,
// when it is alive and low enough to cast a floor shadow. The draw pass then visits only
// those pieces, which gives the same picture as visiting all 96 while costing far less per
// pixel.
#pragma once

#include "shaders/debris_reach.h"
#include "shaders/glsl_join.h"

inline constexpr const char kDebrisBinsHead[] = R"GLSL(#version 410 core
uniform sampler2D s0Tex;  // pos.xy, vel.xy
uniform sampler2D s1Tex;  // life, grav, ang, spin
uniform sampler2D s2Tex;  // size, seed, spawned, lifeS
uniform sampler2D s3Tex;  // z, vz, tilt, tspd
uniform float aspect;
uniform float lastDt;
uniform float mStretch, mExpand, mFlutA, mFlutW, mQuant;
uniform int mShape;
uniform vec2 grid;        // cells across and up
in vec2 uv;
out vec4 fragColor;
)GLSL";

inline constexpr const char kDebrisBinsMain[] = R"GLSL(
void main()
{
    vec2 cell = floor( gl_FragCoord.xy );
    vec2 lo = cell / grid;
    vec2 hi = ( cell + 1.0 ) / grid;
    vec2 pLo = vec2( lo.x * aspect, lo.y );
    vec2 pHi = vec2( hi.x * aspect, hi.y );
    bool bottom = lo.y < 0.08;
    vec4 words = vec4( 0.0 );
    for ( int i = 0; i < 96; ++i )
    {
        vec4 r0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
        float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).r;
        float size = texelFetch( s2Tex, ivec2( i, 0 ), 0 ).r;
        float z = texelFetch( s3Tex, ivec2( i, 0 ), 0 ).r;
        PieceView v = projectPiece( r0, size, z );
        vec2 d = max( max( pLo - v.cp, v.cp - pHi ), 0.0 );
        float reach = visibleReach( v, life, z ) * 1.001 + 1e-4;  // generous against rounding: the draw pass tests exactly
        bool hit = life > 0.0 && dot( d, d ) <= reach * reach;
        hit = hit || ( bottom && r0.y - 0.03 < 0.2 && life >= 0.001 );
        if ( hit )
            words[i / 24] += exp2( float( i % 24 ) );
    }
    fragColor = words;
}
)GLSL";

inline constexpr auto kDebrisBinsText = JoinGlsl(kDebrisBinsHead, kDebrisReachGLSL, kDebrisBinsMain);
inline constexpr const char* kDebrisBinsFS = kDebrisBinsText.data();
