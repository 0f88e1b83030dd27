// The person mask field at 480 x fieldHeight: keyed downsample, separable blur, temporal smoothing.
// Channels: r mask, g soft mask (sigma 2 texels), b wide mask (sigma 12 texels), a luminance.
#pragma once

// Four bilinear taps per field texel, clamped to the visible part of a padded host texture. A float
// host texture can hold NaN or infinity; such a texel counts as transparent black, and every tap is
// kept within 0..1, so nothing non-finite ever reaches the field histories.
inline constexpr const char kMaskFieldFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;   // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;
in vec2 uv;
out vec4 fragColor;

vec4 finiteTap( vec4 c ) { return clamp( mix( c, vec4( 0.0 ), bvec4( ivec4( isnan( c ) ) | ivec4( isinf( c ) ) ) ), 0.0, 1.0 ); }

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 taps[4] = vec2[4]( vec2( -o.x, -o.y ), vec2( o.x, -o.y ), vec2( -o.x, o.y ), vec2( o.x, o.y ) );
    int mode = int( maskMode + 0.5 );
    float m = 0.0;
    float l = 0.0;
    for( int k = 0; k < 4; k++ )
    {
        vec4 c = finiteTap( texture( inputTexture, clamp( uv + taps[k], 0.0, 1.0 ) * maxUV ) );
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
        float y = dot( s, vec3( 0.299, 0.587, 0.114 ) );
        float mm = c.a;
        if( mode == 1 )
            mm = smoothstep( lumaKey - 0.04, lumaKey + 0.04, y ) * step( 1e-4, c.a );
        else if( mode == 2 )
            mm = 1.0;
        m += mm;
        l += y * c.a;
    }
    fragColor = vec4( m * 0.25, 0.0, 0.0, l * 0.25 );
}
)GLSL";

// One axis of the separable blur. The horizontal pass (passIndex 0) blurs r into g and b, the
// vertical pass (passIndex 1) blurs g and b on; r and a pass through. Source and target have the
// same size and every tap lands on a texel centre, so the taps are plain texel reads (cheaper
// than filtered ones on a software renderer), clamped to the edge as the texture would be.
inline constexpr const char kFieldBlurFS[] = R"GLSL(#version 410 core
uniform sampler2D src;
uniform float passIndex;
out vec4 fragColor;

void main()
{
    ivec2 last = textureSize( src, 0 ) - 1;
    ivec2 p = ivec2( gl_FragCoord.xy );
    bool hor = passIndex < 0.5;
    ivec2 axis = hor ? ivec2( 1, 0 ) : ivec2( 0, 1 );
    vec4 c = texelFetch( src, p, 0 );

    float small = 0.0;
    float smallWeight = 0.0;
    for( int i = -4; i <= 4; i++ )
    {
        float w = exp( -float( i * i ) / 8.0 );
        vec4 s = texelFetch( src, clamp( p + axis * i, ivec2( 0 ), last ), 0 );
        small += w * ( hor ? s.r : s.g );
        smallWeight += w;
    }

    // 15 taps with a 3-texel stride reach +-21 texels.
    float large = 0.0;
    float largeWeight = 0.0;
    for( int i = -7; i <= 7; i++ )
    {
        float w = exp( -float( i * i ) / 32.0 );
        vec4 s = texelFetch( src, clamp( p + axis * ( i * 3 ), ivec2( 0 ), last ), 0 );
        large += w * ( hor ? s.r : s.b );
        largeWeight += w;
    }
    fragColor = vec4( c.r, small / smallWeight, large / largeWeight, c.a );
}
)GLSL";

// Temporal smoothing of the field: small changes (keying flicker) follow at the rate amin, a
// change of 0.35 or more passes at once. During warm-up the history is not read.
inline constexpr const char kStabFieldFS[] = R"GLSL(#version 410 core
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec4 c = texture( curTex, uv );
    if( warm < 0.5 )
    {
        fragColor = c;
        return;
    }
    vec4 p = texture( prevTex, uv );
    vec4 a = clamp( amin + smoothstep( 0.06, 0.35, abs( c - p ) ), 0.0, 1.0 );
    fragColor = mix( p, c, a );
}
)GLSL";
