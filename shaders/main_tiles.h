// Vertex shader of the main program. With fxTileSet 0 it is the effect's own vertex shader (the
// full-screen quad). Otherwise each instance is one tile of the inertia reach grid: 3 draws every
// tile, 1 only the marked ones, 2 only the others. Sets 1 and 2 cover the target exactly once
// together and give every pixel the same i_uv as set 3, so a frame can draw its moving parts with
// the inertia program and the rest with a program that has no inertia code at all, and a program
// that draws the whole frame draws the same pixels.
#pragma once

inline constexpr const char kMainTileVS[] = R"GLSL(#version 410 core
uniform vec2 maxUV;
uniform int fxTileSet;
uniform vec2 fxTileUV;            // one tile in uv
uniform sampler2D inertiaReach;   // r 1 where the taps can displace, one texel per tile

layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;

out vec2 i_uv;

void main()
{
    if( fxTileSet == 0 )
    {
        gl_Position = vPosition;
        i_uv = vUV * maxUV;
        return;
    }
    int columns = textureSize( inertiaReach, 0 ).x;
    ivec2 tile = ivec2( gl_InstanceID % columns, gl_InstanceID / columns );
    bool marked = texelFetch( inertiaReach, tile, 0 ).r > 0.5;
    if( fxTileSet != 3 && marked != ( fxTileSet == 1 ) )
    {
        gl_Position = vec4( 2.0, 2.0, 2.0, 1.0 );  // outside the clip volume: the tile is dropped
        i_uv = vec2( 0.0 );
        return;
    }
    // Neighbouring tiles compute a shared corner from the same integer, so they meet exactly.
    vec2 uv0 = min( ( vec2( tile ) + vUV ) * fxTileUV, vec2( 1.0 ) );
    gl_Position = vec4( uv0 * 2.0 - 1.0, 0.0, 1.0 );
    i_uv = uv0 * maxUV;
}
)GLSL";
