// Passes of the person segmentation network, one text per kind of operator. A tensor of
// H x W x C lives in an atlas texture of (W * S) x H texels, S = ceil(C / 4): slice s (channels
// 4s .. 4s+3) fills columns [s * W, (s + 1) * W), tensor row 0 in texture row 0 (the network's
// top row first). Shapes, kernels and the activation are #defines that the network prepends
// after `#version` (kSegmentationVersion), so a pass has no branches on uniforms.
//
// Common defines: OUT_W, OUT_H (the output tensor), ACT_RELU / ACT_RELU6 / ACT_HARD_SWISH /
// ACT_LOGISTIC (the activation applied to the result), WRITE_MASK (the output is the caller's
// one-channel mask: bottom row first, channel 0 in every colour).
#pragma once

#include "shaders/glsl_join.h"

inline constexpr const char kSegmentationVersion[] = "#version 410 core\n";

// Where the fragment is in the output tensor, the activation, and the write.
inline constexpr const char kSegmentationCommon[] = R"GLSL(
out vec4 fragColor;

// (slice, x, y) of the output tensor this fragment computes.
ivec3 outputTexel()
{
    ivec2 p = ivec2( gl_FragCoord.xy );
#ifdef WRITE_MASK
    p.y = OUT_H - 1 - p.y;
#endif
    return ivec3( p.x / OUT_W, p.x % OUT_W, p.y );
}

vec4 activate( vec4 x )
{
#if defined( ACT_RELU )
    return max( x, 0.0 );
#elif defined( ACT_RELU6 )
    return clamp( x, 0.0, 6.0 );
#elif defined( ACT_HARD_SWISH )
    return x * clamp( x + 3.0, 0.0, 6.0 ) * ( 1.0 / 6.0 );
#elif defined( ACT_LOGISTIC )
    return 1.0 / ( 1.0 + exp( -x ) );
#else
    return x;
#endif
}

void writeOutput( vec4 x )
{
#ifdef WRITE_MASK
    fragColor = vec4( x.rrr, 1.0 );
#else
    fragColor = x;
#endif
}
)GLSL";

// The crop of the host's picture as the network's input: RGB in [0, 1] (the premultiplied colour
// as it is), bilinear between texels of the visible picture, black outside it. The taps are
// read with texelFetch, so the host's filter settings do not matter.
inline constexpr const char kSegmentInputMain[] = R"GLSL(
uniform sampler2D source;
uniform vec4 crop;             // u0, v0, u1, v1 in uv of the visible picture
uniform vec2 visibleFraction;  // maxU, maxV: the visible part of the texture

// The visible picture in whole texels.
vec2 visibleSize()
{
    return floor( vec2( textureSize( source, 0 ) ) * visibleFraction + 0.5 );
}

vec3 sourceTexel( ivec2 q, ivec2 size )
{
    ivec2 inside = clamp( q, ivec2( 0 ), size - 1 );
    vec3 c = texelFetch( source, inside, 0 ).rgb;
    // A texel outside the picture, or not a number, counts as black.
    bool outside = any( notEqual( inside, q ) );
    c = mix( vec3( 0.0 ), clamp( c, 0.0, 1.0 ), equal( c, c ) );
    return outside ? vec3( 0.0 ) : c;
}

void main()
{
    ivec3 o = outputTexel();
    vec2 t = ( vec2( o.yz ) + 0.5 ) / vec2( OUT_W, OUT_H );
    vec2 uv = vec2( mix( crop.x, crop.z, t.x ), mix( crop.w, crop.y, t.y ) );
    vec2 size = visibleSize();
    ivec2 n = ivec2( size );
    vec2 p = uv * size - 0.5;
    vec2 base = floor( p );
    vec2 f = p - base;
    ivec2 q = ivec2( base );
    vec3 c = mix( mix( sourceTexel( q, n ), sourceTexel( q + ivec2( 1, 0 ), n ), f.x ),
                  mix( sourceTexel( q + ivec2( 0, 1 ), n ), sourceTexel( q + ivec2( 1, 1 ), n ), f.x ), f.y );
    writeOutput( vec4( c, 0.0 ) );
}
)GLSL";

// What a convolution adds to its input and result: GATE_INPUT scales each input slice by the
// gate's values for it (a 1 x 1 x C tensor), RESIDUAL adds a tensor of the output's shape to the
// activated result.
inline constexpr const char kSegmentWindowTerms[] = R"GLSL(
uniform sampler2D gateTensor;
uniform sampler2D residualTensor;

vec4 gateOf( int slice )
{
#ifdef GATE_INPUT
    return texelFetch( gateTensor, ivec2( slice, 0 ), 0 );
#else
    return vec4( 1.0 );
#endif
}

vec4 withResidual( vec4 x, ivec3 o )
{
#ifdef RESIDUAL
    x += texelFetch( residualTensor, ivec2( o.x * OUT_W + o.y, o.z ), 0 );
#endif
    return x;
}
)GLSL";

// A KH x KW convolution of stride SH x SW over IN_SLICES input slices of IN_W x IN_H, zeros
// beyond the picture (PAD_T rows above, PAD_L columns to the left). Row `weightRow + slice` of
// the weight texture holds, for each tap and input slice, four texels (one per output channel of
// the slice: the weights of its four input channels), then the bias.
inline constexpr const char kSegmentConvolutionMain[] = R"GLSL(
uniform sampler2D inputTensor;
uniform sampler2D weights;
uniform int weightRow;

void main()
{
    ivec3 o = outputTexel();
    int row = weightRow + o.x;
    vec4 sum = texelFetch( weights, ivec2( KH * KW * IN_SLICES * 4, row ), 0 );
    for( int ky = 0; ky < KH; ky++ )
    {
        int iy = o.z * SH - PAD_T + ky;
        for( int kx = 0; kx < KW; kx++ )
        {
            int ix = o.y * SW - PAD_L + kx;
#if KH > 1 || KW > 1
            float inside = float( ix >= 0 && ix < IN_W && iy >= 0 && iy < IN_H );
            ivec2 q = clamp( ivec2( ix, iy ), ivec2( 0 ), ivec2( IN_W - 1, IN_H - 1 ) );
#else
            const float inside = 1.0;
            ivec2 q = ivec2( ix, iy );
#endif
            int tap = ( ky * KW + kx ) * IN_SLICES * 4;
            for( int s = 0; s < IN_SLICES; s++ )
            {
                vec4 x = texelFetch( inputTensor, ivec2( q.x + s * IN_W, q.y ), 0 ) * inside;
#ifdef GATE_INPUT
                x *= gateOf( s );
#endif
                int w = tap + s * 4;
                sum += x * mat4( texelFetch( weights, ivec2( w, row ), 0 ),
                                 texelFetch( weights, ivec2( w + 1, row ), 0 ),
                                 texelFetch( weights, ivec2( w + 2, row ), 0 ),
                                 texelFetch( weights, ivec2( w + 3, row ), 0 ) );
            }
        }
    }
    writeOutput( withResidual( activate( sum ), o ) );
}
)GLSL";

// A KH x KW depthwise convolution (each channel with its own kernel); row `weightRow + slice`
// holds one texel per tap (the four channels' weights), then the bias.
inline constexpr const char kSegmentDepthwiseMain[] = R"GLSL(
uniform sampler2D inputTensor;
uniform sampler2D weights;
uniform int weightRow;

void main()
{
    ivec3 o = outputTexel();
    int row = weightRow + o.x;
    vec4 bias = texelFetch( weights, ivec2( KH * KW, row ), 0 );
    vec4 sum = bias;
    for( int ky = 0; ky < KH; ky++ )
    {
        int iy = o.z * SH - PAD_T + ky;
        for( int kx = 0; kx < KW; kx++ )
        {
            int ix = o.y * SW - PAD_L + kx;
            float inside = float( ix >= 0 && ix < IN_W && iy >= 0 && iy < IN_H );
            ivec2 q = clamp( ivec2( ix, iy ), ivec2( 0 ), ivec2( IN_W - 1, IN_H - 1 ) );
            vec4 x = texelFetch( inputTensor, ivec2( q.x + o.x * IN_W, q.y ), 0 );
            sum += x * texelFetch( weights, ivec2( ky * KW + kx, row ), 0 ) * inside;
        }
    }
#ifdef GATE_INPUT
    // The gate scales every tap of the slice alike; the bias is not scaled.
    sum = ( sum - bias ) * gateOf( o.x ) + bias;
#endif
    writeOutput( withResidual( activate( sum ), o ) );
}
)GLSL";

// The average over the whole picture in two passes: the sum of each row of each slice (an
// IN_SLICES x IN_H texture), then the mean of those sums (the 1 x 1 x C tensor). ROWS_STAGE
// selects the first.
inline constexpr const char kSegmentPoolMain[] = R"GLSL(
uniform sampler2D inputTensor;

void main()
{
    ivec2 p = ivec2( gl_FragCoord.xy );
    vec4 sum = vec4( 0.0 );
#ifdef ROWS_STAGE
    for( int x = 0; x < IN_W; x++ )
        sum += texelFetch( inputTensor, ivec2( p.x * IN_W + x, p.y ), 0 );
    fragColor = sum;
#else
    for( int y = 0; y < IN_H; y++ )
        sum += texelFetch( inputTensor, ivec2( p.x, y ), 0 );
    fragColor = activate( sum * ( 1.0 / float( IN_W * IN_H ) ) );
#endif
}
)GLSL";

// Element by element: OP_ADD a + b, OP_MUL a * b (GATE: b is 1 x 1 x C, one value per channel),
// neither: the activation of a alone. GATE_INPUT: a is first scaled by a 1 x 1 x C gate.
inline constexpr const char kSegmentElementwiseMain[] = R"GLSL(
uniform sampler2D inputTensor;
uniform sampler2D secondTensor;
uniform sampler2D gateTensor;

void main()
{
    ivec3 o = outputTexel();
    vec4 a = texelFetch( inputTensor, ivec2( o.x * OUT_W + o.y, o.z ), 0 );
#ifdef GATE_INPUT
    a *= texelFetch( gateTensor, ivec2( o.x, 0 ), 0 );
#endif
#if defined( OP_ADD ) || defined( OP_MUL )
#ifdef GATE
    vec4 b = texelFetch( secondTensor, ivec2( o.x, 0 ), 0 );
#else
    vec4 b = texelFetch( secondTensor, ivec2( o.x * OUT_W + o.y, o.z ), 0 );
#endif
#endif
#if defined( OP_ADD )
    a += b;
#elif defined( OP_MUL )
    a *= b;
#endif
    writeOutput( activate( a ) );
}
)GLSL";

// Bilinear resize of each slice from IN_W x IN_H to OUT_W x OUT_H: HALF_PIXEL centres, ALIGN
// corners, or neither (the corner of texel 0 on the corner of texel 0).
inline constexpr const char kSegmentResizeMain[] = R"GLSL(
uniform sampler2D inputTensor;

vec4 inputTexel( int slice, int x, int y )
{
    return texelFetch( inputTensor, ivec2( slice * IN_W + x, y ), 0 );
}

void main()
{
    ivec3 o = outputTexel();
#if defined( ALIGN ) 
    vec2 scale = vec2( max( IN_W - 1, 0 ), max( IN_H - 1, 0 ) ) / vec2( max( OUT_W - 1, 1 ), max( OUT_H - 1, 1 ) );
#else
    vec2 scale = vec2( IN_W, IN_H ) / vec2( OUT_W, OUT_H );
#endif
#if defined( HALF_PIXEL )
    vec2 p = max( ( vec2( o.yz ) + 0.5 ) * scale - 0.5, 0.0 );
#else
    vec2 p = vec2( o.yz ) * scale;
#endif
    ivec2 lo = ivec2( floor( p ) );
    ivec2 hi = min( lo + 1, ivec2( IN_W - 1, IN_H - 1 ) );
    lo = min( lo, ivec2( IN_W - 1, IN_H - 1 ) );
    vec2 f = p - floor( p );
    vec4 top = mix( inputTexel( o.x, lo.x, lo.y ), inputTexel( o.x, hi.x, lo.y ), f.x );
    vec4 bottom = mix( inputTexel( o.x, lo.x, hi.y ), inputTexel( o.x, hi.x, hi.y ), f.x );
    writeOutput( activate( mix( top, bottom, f.y ) ) );
}
)GLSL";

// A transposed convolution whose kernel equals its stride (KH = SH, KW = SW): each output texel
// comes from one input texel, with the weights of its place within the stride.
// The weight rows are laid out as the convolution's.
inline constexpr const char kSegmentTransposedMain[] = R"GLSL(
uniform sampler2D inputTensor;
uniform sampler2D weights;
uniform int weightRow;

void main()
{
    ivec3 o = outputTexel();
    int row = weightRow + o.x;
    ivec2 q = ivec2( o.y / SW, o.z / SH );
    int tap = ( ( o.z % SH ) * KW + ( o.y % SW ) ) * IN_SLICES * 4;
    vec4 sum = texelFetch( weights, ivec2( KH * KW * IN_SLICES * 4, row ), 0 );
    for( int s = 0; s < IN_SLICES; s++ )
    {
        vec4 x = texelFetch( inputTensor, ivec2( q.x + s * IN_W, q.y ), 0 );
        int w = tap + s * 4;
        sum += x * mat4( texelFetch( weights, ivec2( w, row ), 0 ),
                         texelFetch( weights, ivec2( w + 1, row ), 0 ),
                         texelFetch( weights, ivec2( w + 2, row ), 0 ),
                         texelFetch( weights, ivec2( w + 3, row ), 0 ) );
    }
    writeOutput( activate( sum ) );
}
)GLSL";
