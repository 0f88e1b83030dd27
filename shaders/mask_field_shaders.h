// The person mask field at 480 x fieldHeight: keyed downsample, then a separable blur whose
// vertical pass also does the temporal smoothing.
// Channels: r mask, g soft mask (sigma 2 texels), b wide mask (sigma 12 texels), a luminance.
#pragma once

#include "shaders/glsl_join.h"

// The keyed downsample (r mask, g luminance) from four bilinear taps per field texel, clamped to
// the visible part of a padded host texture. A float host texture can hold NaN or infinity; such a
// texel counts as transparent black, and every tap is kept within 0..1, so nothing non-finite ever
// reaches the field histories. The head is shared with the pass that also measures motion from
// the same taps.
inline constexpr const char kKeyedDownsampleHead[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;   // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;
in vec2 uv;

vec4 finiteTap( vec4 c ) { return clamp( mix( c, vec4( 0.0 ), bvec4( ivec4( isnan( c ) ) | ivec4( isinf( c ) ) ) ), 0.0, 1.0 ); }

// Tap k (0..3) of this field texel, a quarter texel off its centre along both axes.
vec4 inputTap( int k )
{
    vec2 o = fieldTexel * 0.25;
    vec2 offset = vec2( ( k & 1 ) == 0 ? -o.x : o.x, k < 2 ? -o.y : o.y );
    return finiteTap( texture( inputTexture, clamp( uv + offset, 0.0, 1.0 ) * maxUV ) );
}

// The keyed mask and the premultiplied luminance of one tap.
vec2 keyTap( vec4 c, int mode )
{
    vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
    float y = dot( s, vec3( 0.299, 0.587, 0.114 ) );
    float mm = c.a;
    if( mode == 1 )
        mm = smoothstep( lumaKey - 0.04, lumaKey + 0.04, y ) * step( 1e-4, c.a );
    else if( mode == 2 )
        mm = 1.0;
    return vec2( mm, y * c.a );
}
)GLSL";

inline constexpr const char kMaskFieldMain[] = R"GLSL(
out vec4 fragColor;

void main()
{
    int mode = int( maskMode + 0.5 );
    vec2 keyed = vec2( 0.0 );
    for( int k = 0; k < 4; k++ )
        keyed += keyTap( inputTap( k ), mode );
    fragColor = vec4( keyed * 0.25, 0.0, 0.0 );
}
)GLSL";

inline constexpr auto kMaskFieldFS = JoinGlsl(kKeyedDownsampleHead, kMaskFieldMain);

// The separable blur, one axis per pass: the horizontal pass blurs the mask into two channels
// (soft, wide), the vertical pass blurs them on, puts mask and luminance beside them and smooths
// the result against the field history in the same pass. Source
// and target have the same size and every tap lands on a texel centre, so the taps are plain texel
// reads (cheaper than filtered ones on a software renderer), clamped to the edge as the texture
// would be. Each program defines blurTap( q ): the two values the small and the large blur read
// at texel q.

inline constexpr const char kFieldBlurAxisGLSL[] = R"GLSL(
// Sigma 2 texels over 9 taps, and 15 taps with a 3-texel stride reaching +-21 texels.
vec2 blurAxis( ivec2 p, ivec2 axis, ivec2 last )
{
    float small = 0.0;
    float smallWeight = 0.0;
    for( int i = -4; i <= 4; i++ )
    {
        float w = exp( -float( i * i ) / 8.0 );
        small += w * blurTap( clamp( p + axis * i, ivec2( 0 ), last ) ).x;
        smallWeight += w;
    }
    float large = 0.0;
    float largeWeight = 0.0;
    for( int i = -7; i <= 7; i++ )
    {
        float w = exp( -float( i * i ) / 32.0 );
        large += w * blurTap( clamp( p + axis * ( i * 3 ), ivec2( 0 ), last ) ).y;
        largeWeight += w;
    }
    return vec2( small / smallWeight, large / largeWeight );
}
)GLSL";

inline constexpr const char kFieldBlurXHead[] = R"GLSL(#version 410 core
uniform sampler2D src;   // the keyed downsample
out vec4 fragColor;

vec2 blurTap( ivec2 q ) { return texelFetch( src, q, 0 ).rr; }
)GLSL";

inline constexpr const char kFieldBlurXMain[] = R"GLSL(
void main()
{
    fragColor = vec4( blurAxis( ivec2( gl_FragCoord.xy ), ivec2( 1, 0 ), textureSize( src, 0 ) - 1 ), 0.0, 0.0 );
}
)GLSL";

inline constexpr auto kFieldBlurXFS = JoinGlsl(kFieldBlurXHead, kFieldBlurAxisGLSL, kFieldBlurXMain);

// The vertical blur, then the temporal smoothing of the field: small changes (keying flicker)
// follow at the rate amin, a change of 0.35 or more passes at once. During warm-up the history
// is not read.
inline constexpr const char kFieldBlurYHead[] = R"GLSL(#version 410 core
uniform sampler2D src;       // the horizontal blur
uniform sampler2D down;      // the keyed downsample
uniform sampler2D prevTex;   // the field history
uniform float amin;
uniform float warm;
out vec4 fragColor;

vec2 blurTap( ivec2 q ) { return texelFetch( src, q, 0 ).rg; }
)GLSL";

inline constexpr const char kFieldBlurYMain[] = R"GLSL(
void main()
{
    ivec2 p = ivec2( gl_FragCoord.xy );
    vec2 keyed = texelFetch( down, p, 0 ).rg;
    vec4 c = vec4( keyed.r, blurAxis( p, ivec2( 0, 1 ), textureSize( src, 0 ) - 1 ), keyed.g );
    if( warm < 0.5 )
    {
        fragColor = c;
        return;
    }
    vec4 h = texelFetch( prevTex, p, 0 );
    vec4 a = clamp( amin + smoothstep( 0.06, 0.35, abs( c - h ) ), 0.0, 1.0 );
    fragColor = mix( h, c, a );
}
)GLSL";

inline constexpr auto kFieldBlurYFS = JoinGlsl(kFieldBlurYHead, kFieldBlurAxisGLSL, kFieldBlurYMain);
