// Debris composite: the effect output with every living piece projected by a simple camera,
// shaped by its material's family, lit, motion-blurred, with a floor shadow; back pieces lie
// behind the effect output, front pieces in front of it. The output replaces the framebuffer.
#pragma once

#include "shaders/debris_reach.h"
#include "shaders/glsl_join.h"

inline constexpr const char kDebrisDrawHead[] = R"GLSL(#version 410 core
uniform sampler2D fxTex;     // effect output, render size
uniform sampler2D atlasTex;  // 12 x 8 tiles of the pieces' pictures
uniform sampler2D s0Tex;     // pos.xy, vel.xy
uniform sampler2D s1Tex;     // life, grav, ang, spin
uniform sampler2D s2Tex;     // size, seed, spawned, lifeS
uniform sampler2D s3Tex;     // z, vz, tilt, tspd
uniform sampler2D binTex;    // per grid cell, the pieces to visit (24 bits per channel)
uniform float culling;       // 1: visit the binned pieces where they can show; 0: all 96 within their reach
uniform vec2 grid;           // cells of binTex across and up
uniform float aspect;
uniform float ptime;
uniform float lastDt;
uniform float mLife, mStretch, mExpand, mTwinkle, mAdditive, mQuant, mFlutA, mFlutW;
uniform int mShape;
in vec2 uv;
out vec4 fragColor;
)GLSL";

inline constexpr const char kDebrisDrawMain[] = R"GLSL(
const vec3 Lk = vec3( -0.4472, 0.6202, 0.6202 );  // key light, deliberately not normalised
const vec3 kUp = vec3( 0.0, 0.0, 1.0 );

float h21( vec2 p )
{
    p = fract( p * vec2( 123.34, 456.21 ) );
    p += dot( p, p + 45.32 );
    return fract( p.x * p.y );
}

// Straight colour of a premultiplied one, or the fallback where it is (nearly) transparent.
vec3 unpm( vec4 c, vec3 d ) { return c.a > 1e-3 ? c.rgb / c.a : d; }

// atan defined everywhere, the same on every platform.
float satan( float y, float x ) { return abs( x ) + abs( y ) < 1e-20 ? 0.0 : atan( y, x ); }

vec4 tileSample( int i, vec2 q )
{
    vec2 tile = vec2( float( i % 12 ), float( i / 12 ) );
    return texture( atlasTex, ( tile + q ) / vec2( 12.0, 8.0 ) );
}

void main()
{
    vec4 f = texture( fxTex, uv );
    vec2 P = vec2( uv.x * aspect, uv.y );
    vec4 front = vec4( 0.0 );
    vec4 back = vec4( 0.0 );
    vec3 glowF = vec3( 0.0 );
    vec3 glowB = vec3( 0.0 );
    float floorShadow = 0.0;
    bool shiny = mShape == 1 || mShape == 3 || mShape == 8;

    // Bounce light from the effect around this pixel (the same for every piece), read when
    // the first piece reaches the pixel.
    bool lit = false;
    vec3 env = vec3( 0.0 );
    vec3 floorLight = vec3( 0.0 );

    // Pieces in index order; a piece outside this cell's bits contributes nothing here. One
    // loop over all four words: a software rasteriser runs a loop body at least once even
    // when no pixel of a block enters it.
    vec4 bins = vec4( 16777215.0 );
    if ( culling > 0.5 )
        bins = texelFetch( binTex, clamp( ivec2( uv * grid ), ivec2( 0 ), ivec2( grid ) - 1 ), 0 );
    uvec4 bits = uvec4( bins );
    {
        while ( any( notEqual( bits, uvec4( 0u ) ) ) )
        {
            int w = bits.x != 0u ? 0 : ( bits.y != 0u ? 1 : ( bits.z != 0u ? 2 : 3 ) );
            uint word = bits[w];
            int i = 24 * w + findLSB( word );
            bits[w] = word & ( word - 1u );
            vec4 r0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
            vec4 r2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
            vec4 r3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );
            float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).r;

            float z = r3.x;
            PieceView v = projectPiece( r0, r2.x, z );
            vec2 cp = v.cp;
            vec2 vP = v.vP;
            float spd = v.spd;
            float sz0 = v.sz0;
            float persp = v.persp;
            vec2 dp0 = P - cp;

            // Contact shadow on the floor line, only in the bottom strip of the frame.
            float hgt = r0.y - 0.03;
            if ( hgt < 0.2 && uv.y < 0.08 )
            {
                vec2 sp = vec2( P.x - cp.x, ( P.y - 0.03 ) * 5.0 );
                floorShadow = max( floorShadow, 0.5 * exp( -dot( sp, sp ) / max( 2.0 * sz0 * sz0, 1e-6 ) )
                                                    * exp( -12.0 * max( hgt, 0.0 ) ) * step( 0.001, life ) );
            }
            if ( dot( dp0, dp0 ) > v.ext * v.ext || life <= 0.0 )
                continue;
            if ( culling > 0.5 )
            {
                float reach = visibleReach( v, life, z );
                if ( dot( dp0, dp0 ) > reach * reach )
                    continue;
            }
            if ( !lit )
            {
                vec4 envS = texture( fxTex, uv + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, uv - vec2( 0.05 / aspect, 0.0 ) )
                          + texture( fxTex, uv + vec2( 0.0, 0.05 ) ) + texture( fxTex, uv - vec2( 0.0, 0.05 ) );
                env = unpm( envS * 0.25, vec3( 0.0 ) ) * min( envS.a * 0.25 + 0.15, 1.0 );
                floorLight = unpm( texture( fxTex, vec2( uv.x, 0.04 ) ), env );
                lit = true;
            }

            vec4 r1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
            float age = ( 1.0 - life ) * mLife;
            float ph = r2.y;
            float endB = 1.0 - smoothstep( 0.0, 0.5, life );
            float sz = max( sz0 * ( 1.0 + mExpand * ( 1.0 - life ) ) * ( 1.0 + 0.35 * endB ), 1e-6 );

            vec2 dp = dp0 - vec2( mFlutA / max( mFlutW, 1e-3 ) * sin( mFlutW * age + ph ), 0.0 ) * persp;

            // One frame of shutter: the offset along the travel shrinks, stretching the piece.
            float blurLen = spd * lastDt * 0.5 / max( sz, 1e-4 );
            if ( spd > 1e-4 && mShape != 3 && mShape != 6 )
            {
                vec2 e = vP / spd;
                dp = dp - e * dot( dp, e ) * ( 1.0 - 1.0 / ( 1.0 + blurLen ) );
            }
            if ( mQuant > 0.5 )
            {
                float q = max( sz, 0.004 );
                dp = P - ( floor( cp / q ) + 0.5 ) * q;
            }

            float ang = r1.b + ( mFlutW > 0.0 ? 0.7 * sin( mFlutW * age + 1.3 * ph ) : 0.0 );
            float tilt = r3.b + ( mFlutW > 0.0 ? 0.9 * sin( 0.7 * mFlutW * age + ph ) : 0.0 );
            float ct = cos( tilt );
            float fore = max( abs( ct ), mShape == 2 ? 0.38 : 0.2 );
            float ca = cos( ang );
            float sa = sin( ang );
            vec2 l = vec2( ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y ) / sz;
            vec2 lf = vec2( l.x / fore, l.y );

            vec3 n = normalize( vec3( ca * sin( tilt ), sa * sin( tilt ), ct ) );
            float dif = abs( dot( n, Lk ) );
            float backside = ct < 0.0 ? 0.62 : 1.0;

            float m = 0.0;
            vec4 c = vec4( 0.0 );
            float emissive = 0.0;
            float thick = 0.0;
            vec2 tuv = clamp( lf * 0.5 + 0.5, 0.02, 0.98 );

            if ( mShape == 0 )
            {
                // Irregular shard.
                float th = satan( lf.y, lf.x );
                float rr = 0.72 + 0.14 * sin( 3.0 * th + ph ) + 0.08 * sin( 5.0 * th + 1.7 * ph );
                float r = length( lf );
                m = 1.0 - smoothstep( rr - 0.06, rr, r );
                thick = 0.35 * smoothstep( rr - 0.12 - 0.25 * ( 1.0 - fore ), rr - 0.04, r );
                c = tileSample( i, tuv );
            }
            else if ( mShape == 1 )
            {
                // Faceted polygon of 3 to 5 sides with a bright cut edge.
                float nn = 3.0 + floor( 3.0 * fract( 0.37 * ph ) );
                float th = satan( lf.y, lf.x ) + ph;
                float rp = cos( 3.14159 / nn ) / cos( mod( th, 6.28318 / nn ) - 3.14159 / nn );
                float r = length( lf );
                m = 1.0 - smoothstep( 0.82 * rp - 0.03, 0.82 * rp, r );
                thick = smoothstep( 0.82 * rp - 0.1 - 0.35 * ( 1.0 - fore ), 0.82 * rp - 0.02, r );
                c = tileSample( i, tuv );
                c.rgb += 0.3 * thick * c.a;
            }
            else if ( mShape == 2 )
            {
                // Leaf with a midrib.
                float w = 0.42 * pow( max( 1.0 - lf.y * lf.y, 0.0 ), 0.7 );
                m = ( 1.0 - smoothstep( w - 0.05, w, abs( lf.x ) ) ) * step( abs( lf.y ), 1.0 );
                thick = 0.25 * smoothstep( w - 0.1, w - 0.02, abs( lf.x ) );
                c = tileSample( i, tuv );
                c.rgb *= 0.85 + 0.3 * smoothstep( -0.4, 0.4, lf.x );
                c.rgb += vec3( 0.12, 0.14, 0.05 ) * exp( -90.0 * lf.x * lf.x ) * c.a;
            }
            else if ( mShape == 3 )
            {
                // Droplet: a small clear sphere with a bright rim.
                vec2 e = spd > 1e-4 ? vP / spd : vec2( 0.0, -1.0 );
                vec2 q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
                q.x = q.x / ( 1.0 + mStretch * spd * 8.0 + blurLen );
                m = 1.0 - smoothstep( 0.85, 1.0, length( q ) );
                vec3 body = unpm( tileSample( i, vec2( 0.5 ) ), vec3( 0.6 ) );
                vec3 nd = vec3( 0.9 * q, sqrt( max( 1.0 - 0.81 * dot( q, q ), 0.0 ) ) );
                float fr = pow( 1.0 - nd.z, 3.0 );
                vec3 col = mix( 1.05 * body + 0.08, env + 0.6 * body + 0.25, fr );
                col += vec3( 1.0 ) * pow( max( dot( reflect( -Lk, nd ), kUp ), 0.0 ), 50.0 ) * 1.6;
                c = vec4( col, 0.85 + 0.15 * fr );
                n = nd;
                dif = 1.0;
                backside = 1.0;
            }
            else if ( mShape == 4 )
            {
                // Soft cloud of three lobes rolling around each other.
                float rot = age * ( 0.6 + 0.4 * fract( ph ) );
                vec2 o1 = 0.45 * vec2( cos( ph + rot ), sin( ph + rot ) );
                vec2 o2 = 0.4 * vec2( cos( 1.7 * ph - rot ), sin( 1.7 * ph - rot ) );
                m = 0.32 * ( exp( -2.2 * dot( l, l ) ) + 0.7 * exp( -3.0 * dot( l - o1, l - o1 ) )
                           + 0.6 * exp( -3.5 * dot( l - o2, l - o2 ) ) );
                c = vec4( unpm( tileSample( i, clamp( 0.15 * l + 0.5, 0.02, 0.98 ) ), vec3( 0.5 ) ), 1.0 );
                emissive = mAdditive;
            }
            else if ( mShape == 5 )
            {
                // Light point with a star cross.
                float tw = 0.55 + 0.45 * sin( ptime * ( 14.0 + 10.0 * fract( ph ) ) + 5.0 * ph );
                float r = length( l );
                m = ( exp( -14.0 * r * r ) + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y )
                                                   + exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) )
                  * mix( 1.0, tw, mTwinkle );
                c = vec4( 1.6 * mix( unpm( tileSample( i, vec2( 0.5 ) ), vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ), 1.0 );
                emissive = 1.0;
            }
            else if ( mShape == 6 )
            {
                // Spark streak trailing behind its head, cooling from white over orange to red.
                vec2 e = spd > 1e-4 ? vP / spd : vec2( 0.0, 1.0 );
                vec2 q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
                float len = 1.0 + mStretch * spd * 14.0 + blurLen;
                float along = clamp( q.x / len, -1.0, 0.3 );
                m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x / len ) );
                m *= mix( 1.0, 0.7 + 0.3 * sin( 30.0 * ptime + 7.0 * ph ), mTwinkle );
                float cool = smoothstep( 0.0, 1.0, age / max( mLife, 1e-3 ) );
                vec3 hot = 1.8 * mix( unpm( tileSample( i, vec2( 0.5 ) ), vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 );
                c = vec4( mix( hot, vec3( 1.0, 0.35, 0.08 ), 0.6 * cool ), 1.0 );
                emissive = 1.0;
            }
            else if ( mShape == 7 )
            {
                // Round grain.
                m = 1.0 - smoothstep( 0.7, 1.0, length( l ) );
                c = vec4( unpm( tileSample( i, vec2( 0.5 ) ), vec3( 0.7 ) ) * ( 0.8 + 0.4 * h21( vec2( float( i ), 3.0 ) ) ), 1.0 );
            }
            else
            {
                // Pixel block: axis-aligned, blinking off in about 18% of the 1/15 s steps.
                if ( h21( vec2( float( i ), floor( 15.0 * ptime ) ) ) < 0.18 )
                    continue;
                vec2 lq = dp / sz;
                float mx = max( abs( lq.x ), abs( lq.y ) );
                m = mx <= 0.7 ? 1.0 : 0.0;
                thick = mx >= 0.55 ? 0.4 : 0.0;
                c = tileSample( i, clamp( 0.5 * lq + 0.5, 0.02, 0.98 ) );
            }

            // Lit like an object in the room: key light, bounce from the effect and the floor.
            if ( emissive < 0.5 && mShape != 3 )
            {
                vec3 alb = unpm( c, vec3( 0.5 ) );
                float nearFloor = exp( -10.0 * max( r0.y - 0.03, 0.0 ) );
                vec3 floorBounce = floorLight * 0.25 * nearFloor;
                vec3 col = alb * ( 0.34 + 0.8 * dif ) * backside + env * alb * 0.45 + floorBounce * alb;
                col = mix( col, 0.55 * col, thick );
                if ( shiny )
                    col += vec3( 1.0 ) * pow( max( dot( reflect( -Lk, n ), kUp ), 0.0 ), 40.0 ) * 0.8;
                c = vec4( min( col, vec3( 1.0 ) ) * c.a, c.a );
            }
            c.rgb *= 0.72 + 0.56 * fract( 3.17 * ph );

            if ( mShape == 4 )
            {
                float grow = 1.0 + mExpand * ( 1.0 - life );
                m = m / ( grow * grow );
            }
            else if ( mShape == 5 )
                m = m + 0.18 / ( 1.0 + 10.0 * dot( l, l ) );

            // Melting into a soft blur over the last part of the life.
            float blob = 0.85 * exp( -1.6 * dot( lf, lf ) );
            m = mix( m, min( m, blob ) + 0.35 * blob, endB ) * ( 1.0 - 0.85 * endB );

            // Far pieces hazier and dimmer.
            float dz = z;
            float dof = clamp( 0.35 * abs( dz ), 0.0, 0.6 );
            m = m * ( 1.0 - 0.35 * dof );
            if ( dz > 0.0 )
                c.rgb *= 1.0 - clamp( 0.18 * dz, 0.0, 0.45 );

            m = m * smoothstep( 0.0, 0.3, life ) / ( 1.0 + 0.3 * blurLen );
            if ( m <= 0.001 )
                continue;

            // Later pieces lie over earlier ones.
            if ( dz < -0.05 )
            {
                if ( emissive > 0.0 )
                {
                    glowF += c.rgb * m * emissive;
                    c *= 1.0 - emissive;
                }
                c *= m;
                front = c + front * ( 1.0 - c.a );
            }
            else
            {
                if ( emissive > 0.0 )
                {
                    glowB += c.rgb * m * emissive;
                    c *= 1.0 - emissive;
                }
                c *= m;
                back = c + back * ( 1.0 - c.a );
            }
        }
    }

    // Back pieces, their glow and the floor shadow only where the effect output is not opaque.
    vec4 gB = vec4( glowB, clamp( max( glowB.r, max( glowB.g, glowB.b ) ), 0.0, 1.0 ) );
    vec4 gF = vec4( glowF, clamp( max( glowF.r, max( glowF.g, glowF.b ) ), 0.0, 1.0 ) );
    vec4 behind = back + gB * ( 1.0 - back.a );
    behind = behind + vec4( 0.0, 0.0, 0.0, floorShadow ) * ( 1.0 - behind.a );
    vec4 res = f + behind * ( 1.0 - f.a );
    vec4 infront = front + gF * ( 1.0 - front.a );
    vec4 o = infront + res * ( 1.0 - infront.a );
    float a = clamp( o.a, 0.0, 1.0 );
    fragColor = vec4( clamp( o.rgb, vec3( 0.0 ), vec3( a ) ), a );
}
)GLSL";

inline constexpr auto kDebrisDrawText = JoinGlsl(kDebrisDrawHead, kDebrisReachGLSL, kDebrisDrawMain);
inline constexpr const char* kDebrisDrawFS = kDebrisDrawText.data();
