// Debris composite: the effect output with every living piece projected by a simple camera,
// shaped by its material's family, lit, motion-blurred, with a floor shadow; back pieces lie
// behind the effect output, front pieces in front of it. The output replaces the framebuffer.
#pragma once

// Composites the debris over and under the effect output, one pixel at a time. The pixel's grid
// cell supplies a 96-bit set of candidate pieces: a first loop takes floor shadows from it, a
// second keeps the living pieces whose reach circle covers the pixel, and a third shapes, lights
// and accumulates those into a front layer, a back layer and two glow sums. The layers are joined
// at the end in a fixed order. Colours are premultiplied when layers meet, so unpm is used
// wherever a plain material colour is wanted.
inline constexpr const char kDebrisDrawFS[] = R"GLSL(#version 410 core
uniform sampler2D fxTex;     // effect output, render size
uniform sampler2D atlasTex;  // 12 x 8 tiles of the pieces' pictures
// Per piece, what does not depend on the pixel: the view pass's rows copied on the GPU, row r of
// piece i at r * 96 + i. Its only block, so it reads binding point 0.
layout( std140 ) uniform DebrisView { vec4 pieceView[768]; };
uniform sampler2D binTex;    // per grid cell, the pieces to visit (24 bits per channel)
uniform float culling;       // 1: visit each cell's binned pieces; 0: all 96
uniform vec2 grid;           // cells of binTex across and up
uniform float aspect;
uniform float mStretch, mAdditive, mQuant;
uniform int mShape;
in vec2 uv;
out vec4 fragColor;

const vec3 Lk = vec3( -0.4472, 0.6202, 0.6202 );  // key light, deliberately not normalised
const vec3 kUp = vec3( 0.0, 0.0, 1.0 );

// Straight colour of a premultiplied one, or the fallback where it is (nearly) transparent.
vec3 unpm( vec4 c, vec3 d ) { return c.a > 1e-3 ? c.rgb / c.a : d; }

// atan defined everywhere, the same on every platform.
float satan( float y, float x ) { return abs( x ) + abs( y ) < 1e-20 ? 0.0 : atan( y, x ); }

vec4 tileSample( int i, vec2 q )
{
    vec2 tile = vec2( float( i % 12 ), float( i / 12 ) );
    return texture( atlasTex, ( tile + q ) / vec2( 12.0, 8.0 ) );
}

vec4 view( int i, int row ) { return pieceView[96 * row + i]; }

// Takes the lowest piece out of a cell's bits; the bits must not be all zero.
int takeLowest( inout uvec4 bits )
{
    int w = bits.x != 0u ? 0 : ( bits.y != 0u ? 1 : ( bits.z != 0u ? 2 : 3 ) );
    uint word = bits[w];
    bits[w] = word & ( word - 1u );
    return 24 * w + findLSB( word );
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

    // Bounce light from the effect around this pixel (the same for every piece). Read once per
    // pixel: a software rasteriser runs both sides of every branch in the loop for each
    // visited piece, so reading it there would cost it once per piece.
    vec4 envS = texture( fxTex, uv + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, uv - vec2( 0.05 / aspect, 0.0 ) )
              + texture( fxTex, uv + vec2( 0.0, 0.05 ) ) + texture( fxTex, uv - vec2( 0.0, 0.05 ) );
    vec3 env = unpm( envS * 0.25, vec3( 0.0 ) ) * min( envS.a * 0.25 + 0.15, 1.0 );
    vec3 floorLight = unpm( texture( fxTex, vec2( uv.x, 0.04 ) ), env );

    // Pieces in index order; a piece outside this cell's bits contributes nothing here. Each
    // loop runs over all four words: a software rasteriser runs a loop body at least once even
    // when no pixel of a block enters it.
    vec4 bins = vec4( 16777215.0 );
    if ( culling > 0.5 )
        bins = texelFetch( binTex, clamp( ivec2( uv * grid ), ivec2( 0 ), ivec2( grid ) - 1 ), 0 );

    // Contact shadows on the floor line, only in the bottom strip of the frame: a loop of its
    // own that pixels above the strip leave at once.
    uvec4 low = uv.y < 0.08 ? uvec4( bins ) : uvec4( 0u );
    while ( any( notEqual( low, uvec4( 0u ) ) ) )
    {
        int i = takeLowest( low );
        vec4 w1 = view( i, 1 );  // height, 2 sz0^2, strength
        if ( w1.x < 0.2 )
        {
            vec2 sp = vec2( P.x - view( i, 0 ).x, ( P.y - 0.03 ) * 5.0 );
            floorShadow = max( floorShadow, exp( -dot( sp, sp ) / max( w1.y, 1e-6 ) ) * w1.z );
        }
    }

    // The pieces that can show here: first the cell's pieces through the cheap test of where
    // each can show, then the shading of those alone, in index order. A software rasteriser
    // runs both sides of every branch for all pixels of a block, so the shading must not be
    // reached by pieces that fail the test; both loops are do-whiles, whose body runs once
    // more only where the block had nothing to do at all.
    uvec4 cell = uvec4( bins );
    uvec4 bits = uvec4( 0u );
    if ( any( notEqual( cell, uvec4( 0u ) ) ) )
    {
        do
        {
            int w = cell.x != 0u ? 0 : ( cell.y != 0u ? 1 : ( cell.z != 0u ? 2 : 3 ) );
            uint word = cell[w];
            cell[w] = word & ( word - 1u );
            vec4 w0 = view( 24 * w + findLSB( word ), 0 );  // cp, reach squared, life
            vec2 d = P - w0.xy;
            if ( !( dot( d, d ) > w0.z || w0.w <= 0.0 ) )
                bits[w] |= word & ( ~word + 1u );
        } while ( any( notEqual( cell, uvec4( 0u ) ) ) );
    }
    if ( any( notEqual( bits, uvec4( 0u ) ) ) )
    {
        do
        {
            int i = takeLowest( bits );
            vec2 cp = view( i, 0 ).xy;
            vec2 dp0 = P - cp;

            vec4 w1 = view( i, 1 );  // the last: the blur's squeeze along the travel
            vec4 w2 = view( i, 2 );  // travel direction, speed, sz
            vec4 w3 = view( i, 3 );  // blurLen, flutter, fore, ph (cloud: growth squared)
            vec4 w4 = view( i, 4 );  // cos ang, sin ang, endB, backside
            vec4 w5 = view( i, 5 );  // n, dif
            vec4 w6 = view( i, 6 );  // by shape
            vec2 e = w2.xy;
            float spd = w2.z;
            float sz = w2.w;
            float blurLen = w3.x;
            float fore = w3.z;
            float ph = w3.w;
            float ca = w4.x;
            float sa = w4.y;
            float endB = w4.z;
            float backside = w4.w;
            vec3 n = w5.xyz;
            float dif = w5.w;

            vec2 dp = dp0 - vec2( w3.y, 0.0 );

            // One frame of shutter: the offset along the travel shrinks, stretching the piece.
            if ( spd > 1e-4 && mShape != 3 && mShape != 6 )
                dp = dp - e * dot( dp, e ) * w1.w;
            if ( mQuant > 0.5 )
            {
                float q = max( sz, 0.004 );
                dp = P - ( floor( cp / q ) + 0.5 ) * q;
            }

            vec2 l = vec2( ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y ) / sz;
            vec2 lf = vec2( l.x / fore, l.y );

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
                float nn = w6.x;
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
                vec2 o1 = w6.xy;
                vec2 o2 = w6.zw;
                m = 0.32 * ( exp( -2.2 * dot( l, l ) ) + 0.7 * exp( -3.0 * dot( l - o1, l - o1 ) )
                           + 0.6 * exp( -3.5 * dot( l - o2, l - o2 ) ) );
                c = vec4( unpm( tileSample( i, clamp( 0.15 * l + 0.5, 0.02, 0.98 ) ), vec3( 0.5 ) ), 1.0 );
                emissive = mAdditive;
            }
            else if ( mShape == 5 )
            {
                // Light point with a star cross.
                float r = length( l );
                m = ( exp( -14.0 * r * r ) + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y )
                                                   + exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) )
                  * w6.x;  // twinkle
                c = vec4( 1.6 * mix( unpm( tileSample( i, vec2( 0.5 ) ), vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ), 1.0 );
                emissive = 1.0;
            }
            else if ( mShape == 6 )
            {
                // Spark streak trailing behind its head, cooling from white over orange to red.
                vec2 q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
                float len = 1.0 + mStretch * spd * 14.0 + blurLen;
                float along = clamp( q.x / len, -1.0, 0.3 );
                m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x / len ) );
                m *= w6.x;  // twinkle
                float cool = w6.y;
                vec3 hot = 1.8 * mix( unpm( tileSample( i, vec2( 0.5 ) ), vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 );
                c = vec4( mix( hot, vec3( 1.0, 0.35, 0.08 ), 0.6 * cool ), 1.0 );
                emissive = 1.0;
            }
            else if ( mShape == 7 )
            {
                // Round grain.
                m = 1.0 - smoothstep( 0.7, 1.0, length( l ) );
                c = vec4( unpm( tileSample( i, vec2( 0.5 ) ), vec3( 0.7 ) ) * w6.x, 1.0 );
            }
            else
            {
                // Pixel block: axis-aligned, blinking off in about 18% of the 1/15 s steps.
                if ( w6.x > 0.5 )  // blinking off
                    continue;
                vec2 lq = dp / sz;
                float mx = max( abs( lq.x ), abs( lq.y ) );
                m = mx <= 0.7 ? 1.0 : 0.0;
                thick = mx >= 0.55 ? 0.4 : 0.0;
                c = tileSample( i, clamp( 0.5 * lq + 0.5, 0.02, 0.98 ) );
            }

            vec4 w7 = view( i, 7 );  // colour factor, z, nearFloor, coverage factor

            // Lit like an object in the room: key light, bounce from the effect and the floor.
            if ( emissive < 0.5 && mShape != 3 )
            {
                vec3 alb = unpm( c, vec3( 0.5 ) );
                vec3 floorBounce = floorLight * 0.25 * w7.z;
                vec3 col = alb * ( 0.34 + 0.8 * dif ) * backside + env * alb * 0.45 + floorBounce * alb;
                col = mix( col, 0.55 * col, thick );
                if ( shiny )
                    col += vec3( 1.0 ) * pow( max( dot( reflect( -Lk, n ), kUp ), 0.0 ), 40.0 ) * 0.8;
                c = vec4( min( col, vec3( 1.0 ) ) * c.a, c.a );
            }
            c.rgb *= w7.x;  // every piece a little brighter or darker, far pieces hazier

            if ( mShape == 4 )
                m = m / w3.w;  // the same mass over a bigger area
            else if ( mShape == 5 )
                m = m + 0.18 / ( 1.0 + 10.0 * dot( l, l ) );

            // Melting into a soft blur over the last part of the life.
            float blob = 0.85 * exp( -1.6 * dot( lf, lf ) );
            m = mix( m, min( m, blob ) + 0.35 * blob, endB ) * ( 1.0 - 0.85 * endB );

            // Far pieces dimmer; fading in and out.
            float dz = w7.y;
            m = m * w7.w;
            if ( m <= 0.001 )
                continue;

            // Later pieces lie over earlier ones, in front of the effect output or behind it.
            // Both layers take the same steps, so the layer is chosen rather than branched on.
            bool inFront = dz < -0.05;
            if ( emissive > 0.0 )
            {
                vec3 glow = ( inFront ? glowF : glowB ) + c.rgb * m * emissive;
                glowF = inFront ? glow : glowF;
                glowB = inFront ? glowB : glow;
                c *= 1.0 - emissive;
            }
            c *= m;
            vec4 layer = c + ( inFront ? front : back ) * ( 1.0 - c.a );
            front = inFront ? layer : front;
            back = inFront ? back : layer;
        } while ( any( notEqual( bits, uvec4( 0u ) ) ) );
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

