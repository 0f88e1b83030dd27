// Movement measurements: the field-size motion history and the full-size reveal field.
#pragma once

#include "shaders/mask_field_shaders.h"

// Motion field (r trail, g raw motion, b luminance, a 1): luminance change against the previous
// frame's stored luminance, with a trail that spreads into its four neighbours and fades by
// `decay` per frame. It is measured in the pass of the mask field's keyed downsample, from the
// same four input taps (a non-finite host texel counts as black), and written as that pass's
// second output. Its luminance is the mean of lum( rgb ) over the taps, the mask field's is the
// mean of the keyed luminance: each output keeps its own formula.
inline constexpr const char kMotionGLSL[] = R"GLSL(
uniform sampler2D prevTex;
uniform float sens;
uniform float decay;
uniform float warm;

float lum( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

vec4 motionTexel( float Lc )
{
    // The history has the field's size: its reads are texel reads, clamped to the edge.
    ivec2 q = ivec2( gl_FragCoord.xy );
    ivec2 last = textureSize( prevTex, 0 ) - 1;
    vec4 p = texelFetch( prevTex, q, 0 );
    float thr = mix( 0.14, 0.012, sens );
    float raw = smoothstep( thr, thr * 2.5 + 0.02, abs( Lc - p.b ) ) * warm;

    float nb = 0.25 * ( texelFetch( prevTex, min( q + ivec2( 1, 0 ), last ), 0 ).r
                      + texelFetch( prevTex, max( q - ivec2( 1, 0 ), ivec2( 0 ) ), 0 ).r
                      + texelFetch( prevTex, min( q + ivec2( 0, 1 ), last ), 0 ).r
                      + texelFetch( prevTex, max( q - ivec2( 0, 1 ), ivec2( 0 ) ), 0 ).r );
    float hist = max( raw, mix( p.r, nb, 0.5 ) * decay );
    return vec4( hist, raw, Lc, 1.0 );
}
)GLSL";

inline constexpr const char kMaskMotionMain[] = R"GLSL(
layout( location = 0 ) out vec4 fieldColor;
layout( location = 1 ) out vec4 motionColor;

void main()
{
    int mode = int( maskMode + 0.5 );
    vec2 keyed = vec2( 0.0 );
    float luma = 0.0;
    for( int k = 0; k < 4; k++ )
    {
        vec4 c = inputTap( k );
        keyed += keyTap( c, mode );
        luma += lum( c.rgb );
    }
    fieldColor = vec4( keyed * 0.25, 0.0, 0.0 );
    motionColor = motionTexel( 0.25 * luma );
}
)GLSL";

// The keyed downsample and the motion pass as one pass with two outputs.
inline constexpr auto kMaskMotionFS = JoinGlsl(kKeyedDownsampleHead, kMotionGLSL, kMaskMotionMain);

// Reveal field (r soft trail, g raw reveal): a pixel counts as changed when its luminance or its
// alpha moved by `thr` since the previous stabilised frame; it reveals only when enough of its
// 3 x 3 neighbourhood changed too, so isolated noise never does. The warm-up ignores the trail as
// well as the change: a reveal that starts again begins with no trail, like a new one.
inline constexpr const char kRevealFS[] = R"GLSL(#version 410 core
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr, decay, warm;
in vec2 uv;
out vec4 fragColor;

float lum( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

float rawAt( vec2 p )
{
    vec4 c = texture( curTex, p );
    vec4 q = texture( prevTex, p );
    return step( thr, max( abs( lum( c.rgb ) - lum( q.rgb ) ), abs( c.a - q.a ) * 0.8 ) );
}

void main()
{
    float n = 0.0;
    for( int j = -1; j <= 1; j++ )
        for( int i = -1; i <= 1; i++ )
            n += rawAt( uv + vec2( float( i ), float( j ) ) * texel );
    float raw = smoothstep( 2.5, 5.0, n ) * warm;

    float hb = 0.5 * texture( histTex, uv ).r
             + 0.125 * ( texture( histTex, uv + vec2( 2.0 * texel.x, 0.0 ) ).r
                       + texture( histTex, uv - vec2( 2.0 * texel.x, 0.0 ) ).r
                       + texture( histTex, uv + vec2( 0.0, 2.0 * texel.y ) ).r
                       + texture( histTex, uv - vec2( 0.0, 2.0 * texel.y ) ).r );
    float h = max( raw, hb * decay * warm );
    fragColor = vec4( h, raw, 0.0, 1.0 );
}
)GLSL";
