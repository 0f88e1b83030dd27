// Shader texts of the person keyer (keyer/): the views of the network merged into one key over
// the picture, grow / shrink, the guided filter that puts the key's edges on the picture's own
// edges, the reduction of the key to the people's box, and the outputs. Drawn with kQuadVS
// (uv 0..1 over the target, origin bottom left); variants are chosen by #defines placed after
// the #version line.
#pragma once

// The views the network ran on (tiles, the follow crop or the whole picture), each its mask and
// its crop in picture uv, merged by a weighted mean: a view's weight falls off towards the sides
// where it cuts the picture (a side on the picture's border cuts nothing), times the view's
// trust (0: not run yet). Several views that see the same place so agree rather than the most
// certain one winning. Blended with the previous key by `keep` (steadiness over time).
inline constexpr const char kKeyerMergeFS[] = R"GLSL(#version 410 core
uniform sampler2D view0;
uniform sampler2D view1;
uniform sampler2D view2;
uniform sampler2D view3;
uniform vec4 crops[4];
uniform float trust[4];
uniform float edgeRamp;
uniform sampler2D previous;
uniform float keep;
in vec2 uv;
out vec4 fragColor;

float Finite01( float x )
{
    return ( x >= 0.0 && x <= 1.0 ) ? x : ( x > 1.0 ? 1.0 : 0.0 );
}

// Weight of the view at picture point p, and where p falls in the view.
float ViewWeight( vec4 crop, out vec2 local )
{
    vec2 size = max( crop.zw - crop.xy, vec2( 1e-6 ) );
    local = ( uv - crop.xy ) / size;
    vec2 low = mix( local, vec2( 1.0 ), step( crop.xy, vec2( 0.001 ) ) );
    vec2 high = mix( 1.0 - local, vec2( 1.0 ), step( vec2( 0.999 ), crop.zw ) );
    vec2 ramp = smoothstep( vec2( 0.0 ), vec2( edgeRamp ), min( low, high ) );
    float inside = step( 0.0, local.x ) * step( local.x, 1.0 ) * step( 0.0, local.y ) * step( local.y, 1.0 );
    return inside * max( ramp.x * ramp.y, 0.02 );
}

void main()
{
    vec2 l0, l1, l2, l3;
    float w0 = ViewWeight( crops[0], l0 ) * trust[0];
    float w1 = ViewWeight( crops[1], l1 ) * trust[1];
    float w2 = ViewWeight( crops[2], l2 ) * trust[2];
    float w3 = ViewWeight( crops[3], l3 ) * trust[3];
    float sum = w0 * Finite01( texture( view0, l0 ).r ) + w1 * Finite01( texture( view1, l1 ).r )
              + w2 * Finite01( texture( view2, l2 ).r ) + w3 * Finite01( texture( view3, l3 ).r );
    float weight = w0 + w1 + w2 + w3;
    float merged = weight > 0.0 ? sum / weight : 0.0;
    float before = Finite01( texture( previous, uv ).r );
    fragColor = vec4( mix( merged, before, keep ), 0.0, 0.0, 1.0 );
}
)GLSL";

// Grow (the largest value within `radius` texels along `direction`) or, with KEYER_SHRINK, shrink
// (the smallest); run once across and once up. Whole texels, so fetched without filtering.
inline constexpr const char kKeyerGrowFS[] = R"GLSL(#version 410 core
uniform sampler2D field;
uniform ivec2 direction;
uniform int radius;
out vec4 fragColor;
void main()
{
    ivec2 p = ivec2( gl_FragCoord.xy );
    ivec2 last = textureSize( field, 0 ) - 1;
    float v = texelFetch( field, p, 0 ).r;
    for( int i = 1; i <= radius; ++i )
    {
        float a = texelFetch( field, clamp( p + direction * i, ivec2( 0 ), last ), 0 ).r;
        float b = texelFetch( field, clamp( p - direction * i, ivec2( 0 ), last ), 0 ).r;
#ifdef KEYER_SHRINK
        v = min( v, min( a, b ) );
#else
        v = max( v, max( a, b ) );
#endif
    }
    fragColor = vec4( v, 0.0, 0.0, 1.0 );
}
)GLSL";

// The picture's luminance at the key's size (four taps, a box over the texels each covers) and the
// key: I, p, I*I and I*p, the sums the guided filter averages.
inline constexpr const char kKeyerMomentsFS[] = R"GLSL(#version 410 core
uniform sampler2D picture;
uniform vec2 maxUV;
uniform vec2 tapUV;
uniform sampler2D key;
in vec2 uv;
out vec4 fragColor;

float Luma( vec2 p )
{
    vec4 c = texture( picture, clamp( p, vec2( 0.0 ), vec2( 1.0 ) ) * maxUV );
    float y = dot( c.rgb, vec3( 0.2126, 0.7152, 0.0722 ) );
    return ( y >= 0.0 && y <= 1.0 ) ? y : ( y > 1.0 ? 1.0 : 0.0 );
}

void main()
{
    float i = 0.25 * ( Luma( uv + vec2( -tapUV.x, -tapUV.y ) ) + Luma( uv + vec2( tapUV.x, -tapUV.y ) )
                     + Luma( uv + vec2( -tapUV.x, tapUV.y ) ) + Luma( uv + vec2( tapUV.x, tapUV.y ) ) );
    float p = texture( key, uv ).r;
    p = ( p >= 0.0 && p <= 1.0 ) ? p : ( p > 1.0 ? 1.0 : 0.0 );
    fragColor = vec4( i, p, i * i, i * p );
}
)GLSL";

// A box mean of `radius` texels either side along `direction`, every channel; the picture's border
// texels repeat beyond it. Whole texels, so fetched without filtering.
inline constexpr const char kKeyerBoxMeanFS[] = R"GLSL(#version 410 core
uniform sampler2D field;
uniform ivec2 direction;
uniform int radius;
out vec4 fragColor;
void main()
{
    ivec2 p = ivec2( gl_FragCoord.xy );
    ivec2 last = textureSize( field, 0 ) - 1;
    vec4 sum = texelFetch( field, p, 0 );
    for( int i = 1; i <= radius; ++i )
        sum += texelFetch( field, clamp( p + direction * i, ivec2( 0 ), last ), 0 )
             + texelFetch( field, clamp( p - direction * i, ivec2( 0 ), last ), 0 );
    fragColor = sum / float( 2 * radius + 1 );
}
)GLSL";

// The guided filter's linear model per texel: key = a * I + b, fitted over the box window.
inline constexpr const char kKeyerCoefficientsFS[] = R"GLSL(#version 410 core
uniform sampler2D means;
uniform float epsilon;
in vec2 uv;
out vec4 fragColor;
void main()
{
    vec4 m = texture( means, uv );
    float variance = max( m.z - m.x * m.x, 0.0 );
    float covariance = m.w - m.x * m.y;
    float a = covariance / ( variance + epsilon );
    float b = m.y - a * m.x;
    fragColor = vec4( a, b, 0.0, 1.0 );
}
)GLSL";

// The key's box: KEYER_REDUCE_BLOCKS scans `block` x `block` texels of the key for each output
// texel, the final stage scans every texel of the block results. A texel holds the smallest u and
// v and one minus the largest u and v of what is keyed (every channel a minimum; 2 for none).
inline constexpr const char kKeyerBoxReduceFS[] = R"GLSL(#version 410 core
uniform sampler2D field;
uniform ivec2 fieldSize;
uniform int block;
out vec4 fragColor;
void main()
{
    vec4 box = vec4( 2.0 );
#ifdef KEYER_REDUCE_BLOCKS
    ivec2 origin = ivec2( gl_FragCoord.xy ) * block;
    for( int y = 0; y < block; ++y )
        for( int x = 0; x < block; ++x )
        {
            ivec2 t = origin + ivec2( x, y );
            if( t.x >= fieldSize.x || t.y >= fieldSize.y )
                continue;
            if( texelFetch( field, t, 0 ).r > 0.5 )
            {
                vec2 p = ( vec2( t ) + 0.5 ) / vec2( fieldSize );
                box = min( box, vec4( p, 1.0 - p ) );
            }
        }
#else
    for( int y = 0; y < fieldSize.y; ++y )
        for( int x = 0; x < fieldSize.x; ++x )
            box = min( box, texelFetch( field, ivec2( x, y ), 0 ) );
#endif
    fragColor = box;
}
)GLSL";

// The key at full size (the guided filter's coefficients applied to the picture's own
// luminance), threshold and softness, invert, and one of the outputs: KEYER_OUTPUT_CUT_OUT
// (the picture premultiplied by the key), KEYER_OUTPUT_MATTE (white on black, opaque) or
// KEYER_OUTPUT_CHECK (the picture opaque, what is keyed tinted and outlined).
inline constexpr const char kKeyerOutputFS[] = R"GLSL(#version 410 core
uniform sampler2D picture;
uniform vec2 maxUV;
uniform sampler2D coefficients;
uniform float threshold;
uniform float softness;
uniform float invert;
in vec2 uv;
out vec4 fragColor;

float Finite( float x, float high )
{
    return ( x >= 0.0 && x <= high ) ? x : ( x > high ? high : 0.0 );
}

void main()
{
    vec4 c = texture( picture, uv * maxUV );
    c = vec4( Finite( c.r, 65504.0 ), Finite( c.g, 65504.0 ), Finite( c.b, 65504.0 ), Finite( c.a, 1.0 ) );
    float i = Finite( dot( c.rgb, vec3( 0.2126, 0.7152, 0.0722 ) ), 1.0 );
    vec2 ab = texture( coefficients, uv ).xy;
    float q = ab.x * i + ab.y;
    float half_ = max( softness, 0.002 ) * 0.5;
    float key = smoothstep( threshold - half_, threshold + half_, Finite( q, 1.0 ) );
    key = mix( key, 1.0 - key, invert );
#if defined( KEYER_OUTPUT_MATTE )
    fragColor = vec4( vec3( key ), 1.0 );
#elif defined( KEYER_OUTPUT_CHECK )
    vec3 rgb = min( c.rgb, vec3( 1.0 ) );
    vec3 tinted = mix( rgb * 0.45, vec3( 0.1, 0.85, 0.35 ), 0.35 );
    vec3 shown = mix( rgb * 0.45, mix( rgb, tinted, 0.5 ), key );
    float outline = clamp( fwidth( key ) * 3.0, 0.0, 1.0 );
    fragColor = vec4( mix( shown, vec3( 1.0, 0.25, 0.1 ), outline ), 1.0 );
#else
    fragColor = c * key;
#endif
}
)GLSL";

// What a keyer that could not make its GL resources draws: the picture, opaque.
inline constexpr const char kKeyerOpaqueFS[] = R"GLSL(
void main()
{
    vec4 c = texture( inputTexture, i_uv );
    vec3 rgb = vec3( c.r >= 0.0 ? min( c.r, 1.0 ) : 0.0, c.g >= 0.0 ? min( c.g, 1.0 ) : 0.0,
                     c.b >= 0.0 ? min( c.b, 1.0 ) : 0.0 );
    fragColor = vec4( rgb, 1.0 );
}
)GLSL";
