// Debris piece view: everything the draw pass needs of a piece that does not depend on the
// pixel, worked out once per piece instead of at every pixel it covers. Texel (i, row) holds
// row `row` of piece i, from the state just written:
//   0  cp.xy (projected centre, aspect space), reach squared (where it can show, or its whole
//      reach circle without culling), life
//   1  floor contact: height above the floor line, 2 sz0^2, shadow strength; the motion
//      blur's squeeze along the travel, 1 - 1 / (1 + blurLen)
//   2  e.xy (direction of the projected travel; droplet (0, -1) and spark (0, 1) when still,
//      else 0), speed, sz (size drawn)
//   3  blurLen, flutter offset in x, fore (foreshortening), ph (seed; a cloud, whose
//      shape does not use it: its growth squared)
//   4  cos ang, sin ang, endB (melting at the end of life), backside shade
//   5  n.xyz (normal of the flat piece), dif (key light)
//   6  by shape: polygon sides; cloud lobe centres o1.xy, o2.xy; light and spark twinkle
//      factor (spark: cooling too); grain brightness; pixel block 1 while it blinks off
//   7  colour factor (variety times the haze of far pieces), z, nearFloor, coverage factor of
//      depth of field and fade
#pragma once

#include "shaders/debris_reach.h"
#include "shaders/glsl_join.h"

inline constexpr int kDebrisViewRows = 8;

inline constexpr const char kDebrisViewHead[] = R"GLSL(#version 410 core
uniform sampler2D s0Tex;  // pos.xy, vel.xy
uniform sampler2D s1Tex;  // life, grav, ang, spin
uniform sampler2D s2Tex;  // size, seed, spawned, lifeS
uniform sampler2D s3Tex;  // z, vz, tilt, tspd
uniform float culling;    // 1: reach is where the piece can show; 0: its whole reach circle
uniform float aspect;
uniform float ptime;
uniform float lastDt;
uniform float mLife, mStretch, mExpand, mTwinkle, mAdditive, mQuant, mFlutA, mFlutW;
uniform int mShape;
in vec2 uv;
out vec4 fragColor;
)GLSL";

inline constexpr const char kDebrisViewMain[] = R"GLSL(
const vec3 Lk = vec3( -0.4472, 0.6202, 0.6202 );  // key light, deliberately not normalised

float h21( vec2 p )
{
    p = fract( p * vec2( 123.34, 456.21 ) );
    p += dot( p, p + 45.32 );
    return fract( p.x * p.y );
}

// A small number for the hashes from a step counter: 1 + 97 x fract( n x golden ratio ), the
// fraction taken exactly in 32-bit integers. A step's hash input stays as small as at the start
// of the clock, where float keeps enough fraction bits, however far the counter has run.
float smallStepSeed( uint n )
{
    return 1.0 + 97.0 * float( ( n * 2654435769u ) >> 8u ) / 16777216.0;
}

// sin( rate x ptime + offset ) with the rate rounded to whole turns per 4096 s, the period the
// particle clock wraps at, so the wave runs on across the wrap. The turns of the whole seconds
// are counted in integers: the phase stays exact late in the period.
float clockWave( float rate, float offset )
{
    uint turns = uint( rate * ( 4096.0 / 6.28318530718 ) + 0.5 );
    float whole = floor( ptime );
    float cycles = float( ( uint( whole ) * turns ) & 4095u ) / 4096.0 + ( ptime - whole ) * float( turns ) / 4096.0;
    return sin( 6.28318530718 * fract( cycles ) + offset );
}

void main()
{
    int i = int( gl_FragCoord.x );
    int row = int( gl_FragCoord.y );
    vec4 r0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
    vec4 r1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
    vec4 r2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
    vec4 r3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );
    float life = r1.r;
    float z = r3.x;
    PieceView v = projectPiece( r0, r2.x, z );
    vec4 o = vec4( 0.0 );
    if ( row == 0 )
    {
        float reach = culling > 0.5 ? visibleReach( v, life, z ) : v.ext;
        o = vec4( v.cp, reach * reach, life );
    }
    else
    {
        float age = ( 1.0 - life ) * mLife;
        float ph = r2.y;
        float endB = 1.0 - smoothstep( 0.0, 0.5, life );
        float grow = 1.0 + mExpand * ( 1.0 - life );
        float sz = max( v.sz0 * grow * ( 1.0 + 0.35 * endB ), 1e-6 );
        float blurLen = v.spd * lastDt * 0.5 / max( sz, 1e-4 );
        float flutter = mFlutA / max( mFlutW, 1e-3 ) * sin( mFlutW * age + ph ) * v.persp;
        float ang = r1.b + ( mFlutW > 0.0 ? 0.7 * sin( mFlutW * age + 1.3 * ph ) : 0.0 );
        float tilt = r3.b + ( mFlutW > 0.0 ? 0.9 * sin( 0.7 * mFlutW * age + ph ) : 0.0 );
        float ct = cos( tilt );
        float fore = max( abs( ct ), mShape == 2 ? 0.38 : 0.2 );
        float ca = cos( ang );
        float sa = sin( ang );
        if ( row == 1 )
        {
            float hgt = r0.y - 0.03;
            o = vec4( hgt, 2.0 * v.sz0 * v.sz0, 0.5 * exp( -12.0 * max( hgt, 0.0 ) ) * step( 0.001, life ),
                      1.0 - 1.0 / ( 1.0 + blurLen ) );
        }
        else if ( row == 2 )
        {
            vec2 still = mShape == 3 ? vec2( 0.0, -1.0 ) : ( mShape == 6 ? vec2( 0.0, 1.0 ) : vec2( 0.0 ) );
            o = vec4( v.spd > 1e-4 ? v.vP / v.spd : still, v.spd, sz );
        }
        else if ( row == 3 )
            o = vec4( blurLen, flutter, fore, mShape == 4 ? grow * grow : ph );
        else if ( row == 4 )
            o = vec4( ca, sa, endB, ct < 0.0 ? 0.62 : 1.0 );
        else if ( row == 5 )
        {
            vec3 n = normalize( vec3( ca * sin( tilt ), sa * sin( tilt ), ct ) );
            o = vec4( n, abs( dot( n, Lk ) ) );
        }
        else if ( row == 6 )
        {
            if ( mShape == 1 )
                o.x = 3.0 + floor( 3.0 * fract( 0.37 * ph ) );
            else if ( mShape == 4 )
            {
                float rot = age * ( 0.6 + 0.4 * fract( ph ) );
                o = vec4( 0.45 * vec2( cos( ph + rot ), sin( ph + rot ) ), 0.4 * vec2( cos( 1.7 * ph - rot ), sin( 1.7 * ph - rot ) ) );
            }
            else if ( mShape == 5 )
            {
                float tw = 0.55 + 0.45 * clockWave( 14.0 + 10.0 * fract( ph ), 5.0 * ph );
                o.x = mix( 1.0, tw, mTwinkle );
            }
            else if ( mShape == 6 )
                o.xy = vec2( mix( 1.0, 0.7 + 0.3 * clockWave( 30.0, 7.0 * ph ), mTwinkle ),
                             smoothstep( 0.0, 1.0, age / max( mLife, 1e-3 ) ) );
            else if ( mShape == 7 )
                o.x = 0.8 + 0.4 * h21( vec2( float( i ), 3.0 ) );
            else if ( mShape != 0 && mShape != 2 && mShape != 3 )
                o.x = h21( vec2( float( i ), smallStepSeed( uint( floor( 15.0 * ptime ) ) ) ) ) < 0.18 ? 1.0 : 0.0;
        }
        else
        {
            float dof = clamp( 0.35 * abs( z ), 0.0, 0.6 );
            float haze = z > 0.0 ? 1.0 - clamp( 0.18 * z, 0.0, 0.45 ) : 1.0;
            o = vec4( ( 0.72 + 0.56 * fract( 3.17 * ph ) ) * haze, z, exp( -10.0 * max( r0.y - 0.03, 0.0 ) ),
                      ( 1.0 - 0.35 * dof ) * smoothstep( 0.0, 0.3, life ) / ( 1.0 + 0.3 * blurLen ) );
        }
    }
    fragColor = o;
}
)GLSL";

inline constexpr auto kDebrisViewText = JoinGlsl(kDebrisViewHead, kDebrisReachGLSL, kDebrisViewMain);
inline constexpr const char* kDebrisViewFS = kDebrisViewText.data();
