// Debris simulation: one fragment per piece (96 x 1). Each of the four passes of a frame
// computes the whole new state of the piece from the same inputs and keeps the row named by
// `stage`, so nothing here may depend on anything but the inputs.
#pragma once

// Advances one piece by one frame, or tries to bring a dead one back. The living branch applies
// drag, then collisions with the body, floor and frame sides, then ageing; the dead branch
// searches the outline for a birth point. Random numbers come only from the piece index and seed,
// so the four stages reach the same result as long as seed and the input textures stay the same
// for all of them. The spawned flag starts at zero in each run, so it marks just the birth frame,
// in which the atlas pass captures the tile.
inline constexpr const char kDebrisSimFS[] = R"GLSL(#version 410 core
uniform sampler2D fxTex;      // effect output of this frame
uniform sampler2D s0Tex;      // pos.xy, vel.xy
uniform sampler2D s1Tex;      // life, grav, ang, spin
uniform sampler2D s2Tex;      // size, seed, spawned, lifeS
uniform sampler2D physTex;    // rg body velocity (uv / s)
uniform sampler2D fieldTex;   // r mask, g soft, b wide
uniform sampler2D motionTex;  // r motion trail
uniform sampler2D s3Tex;      // z, vz, tilt, tspd
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax;
uniform float mSpawn, mDrip, mTurb, mSizeBy, mRest, mFric, mCollide, mFloor;
in vec2 uv;
out vec4 fragColor;

float h21( vec2 p )
{
    p = fract( p * vec2( 123.34, 456.21 ) );
    p += dot( p, p + 45.32 );
    return fract( p.x * p.y );
}

float wideMask( vec2 p ) { return texture( fieldTex, p ).b; }

// Central differences of the wide mask: points into the body.
vec2 wideGradient( vec2 p )
{
    return vec2( wideMask( p + vec2( 0.004, 0.0 ) ) - wideMask( p - vec2( 0.004, 0.0 ) ),
                 wideMask( p + vec2( 0.0, 0.004 ) ) - wideMask( p - vec2( 0.0, 0.004 ) ) );
}

void main()
{
    int i = int( gl_FragCoord.x );
    float fi = float( i );
    vec4 r0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
    vec4 r1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
    vec4 r2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
    vec4 r3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );

    vec2 pos = r0.xy;
    vec2 vel = r0.zw;
    float life = r1.x, grav = r1.y, ang = r1.z, spin = r1.w;
    float size = r2.x, ph = r2.y, spawned = 0.0;
    float lifeS = r2.w > 0.1 ? r2.w : 1.0;
    float z = r3.x, vz = r3.y, tilt = r3.z, tspd = r3.w;

    if ( life > 0.0 )
    {
        // Exact exponential drag toward the terminal velocity; bigger pieces are heavier.
        float sizeMid = ( mSizeMin + mSizeMax ) * 0.5;
        float tau = mTau * clamp( size / max( sizeMid, 1e-4 ), 0.35, 2.8 );
        float k = exp( -dt / tau );
        vec2 gv = vec2( 0.0, -grav ) * tau;
        vec2 vStart = vel;
        vel = gv + ( vStart - gv ) * k;
        vel += vec2( h21( vec2( fi, seed ) ) - 0.5, h21( vec2( seed, fi + 5.0 ) ) - 0.5 )
             * mTurb * vec2( 1.0 / aspect, 1.0 ) * sqrt( dt ) * 4.0;
        pos += gv * dt + ( vStart - gv ) * tau * ( 1.0 - k );

        // The moving body, for pieces at its depth that are past their first moments.
        float age = ( 1.0 - life ) * mLife;
        if ( mCollide > 0.0 && age > 0.08 && abs( z ) < 0.28 )
        {
            vec4 fc = texture( fieldTex, pos );
            if ( fc.r > 0.5 )
            {
                vec2 gn = wideGradient( pos );
                vec2 gP = vec2( gn.x / aspect, gn.y );
                float gl = length( gP );
                if ( gl > 1e-6 )
                {
                    vec2 n = -gP / gl;
                    vec2 vP = vec2( vel.x * aspect, vel.y );
                    vec2 bP = 1.6 * texture( physTex, pos ).rg;
                    bP.x *= aspect;
                    vec2 vr = vP - bP;
                    float vn = dot( vr, n );
                    if ( vn < 0.0 )
                    {
                        vec2 vt = vr - vn * n;
                        float r = mRest * mCollide;
                        float fr = mFric * mCollide;
                        vr = -r * vn * n + vt * ( 1.0 - fr );
                        spin += ( vt.x * n.y - vt.y * n.x ) * 40.0 * fr;
                        tspd += abs( vn ) * 6.0 * fr;
                        vel = vec2( ( bP + vr ).x / aspect, ( bP + vr ).y );
                    }
                    float pen = max( ( fc.g - 0.5 ) * 0.03, 0.0 ) + 0.004;
                    pos += vec2( n.x / aspect, n.y ) * pen * mCollide;
                }
            }
        }

        // Floor for falling pieces of colliding materials.
        if ( mFloor > 0.5 && mCollide > 0.0 && grav > 0.05 )
        {
            float fy = 0.03 + 0.5 * size;
            if ( pos.y < fy )
            {
                pos.y = fy;
                if ( vel.y < 0.0 )
                {
                    vel.y = -vel.y * mRest;
                    if ( vel.y < 0.06 )
                        vel.y = 0.0;
                    vel.x *= 1.0 - 0.7 * mFric;
                    spin *= 0.4;
                    tspd *= 0.3;
                }
                vel.x *= exp( -6.0 * dt * mFric );
                tilt = mix( tilt, floor( tilt / 3.14159 + 0.5 ) * 3.14159, 0.25 );
            }
        }

        // Frame sides; there is no ceiling.
        if ( mCollide > 0.0 )
        {
            if ( pos.x < 0.0 && vel.x < 0.0 )
            {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if ( pos.x > 1.0 && vel.x > 0.0 )
            {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        vz *= k;
        z = clamp( z + vz * dt, -1.1, 3.0 );
        ang += spin * dt;
        spin *= exp( -dt / 1.5 );
        tilt += tspd * dt;
        tspd *= exp( -dt / 2.0 );
        life -= dt / ( mLife * lifeS );
        if ( pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35 )
            life = 0.0;
    }
    else if ( h21( vec2( fi, seed ) ) < min( amount * 0.6 * mSpawn, 0.95 ) )
    {
        // Rebirth at the first of 24 candidates on a fast-moving outline (or a slow drip).
        for ( int k = 0; k < 24; ++k )
        {
            float fk = float( k );
            vec2 c = vec2( h21( vec2( 1.37 * fi + fk, 1.1 * seed ) ),
                           h21( vec2( 2.11 * fk + fi, 1.7 * seed + 3.0 ) ) );
            vec2 bv = 1.6 * texture( physTex, c ).rg;
            float spd = length( bv * vec2( aspect, 1.0 ) );
            float edge = 1.0 - abs( wideMask( c ) - 0.5 ) * 2.0;
            float mot = useMotion > 0.5 ? texture( motionTex, c ).r : 1.0;
            if ( edge < 0.35 || mot < 0.3 || texture( fxTex, c ).a < 0.6 )
                continue;
            vec2 gn = wideGradient( c );
            vec2 nout = length( gn ) > 1e-5 ? -gn / length( gn ) : vec2( 0.0 );
            bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
            if ( spd < 0.15 && !drip )
                continue;
            if ( drip && h21( vec2( fi + 3.0, 2.3 * seed ) ) > 0.25 )
                continue;

            vec4 hh = vec4( h21( vec2( fi, seed + 7.0 ) ), h21( vec2( fi + 9.0, seed ) ),
                            h21( vec2( seed, 3.0 * fi ) ), h21( vec2( 0.7 * seed, fi + 11.0 ) ) );
            float strong = smoothstep( 0.15, 1.2, spd );
            pos = c;
            z = 0.0;
            life = 1.0;
            ang = 0.0;
            tilt = 0.0;
            spawned = 1.0;

            vec2 inherited = bv * mInherit * inertia;
            if ( drip )
            {
                vel = vec2( 0.0, -0.05 );
                vz = 0.0;
            }
            else
            {
                vel = inherited
                    + nout * ( mPop * ( 0.6 + 0.8 * hh.z ) * ( 0.5 + strong ) ) * vec2( 1.0 / aspect, 1.0 ) * inertia
                    + vec2( hh.x - 0.5, hh.y - 0.5 ) * vec2( 0.14 / aspect, 0.14 ) * ( 0.5 + strong );
                vz = ( hh.w - 0.5 ) * 2.0 * ( 1.8 * mPop + 0.15 ) * ( 0.4 + strong ) * inertia;
            }
            if ( mG >= 0.0 && mG < 0.5 )
                grav = 0.02 + 0.12 * hh.x;
            else
                grav = mG * ( 0.8 + 0.4 * hh.x );
            spin = ( hh.y - 0.5 ) * 2.0 * mSpin * ( 0.5 + strong );
            tspd = ( hh.z - 0.5 ) * 2.0 * ( 1.2 * mSpin + 0.4 ) * ( 0.4 + strong );

            // Violent moves give bigger chunks or smaller drops; then a wide log-normal spread.
            float sMid = ( mSizeMin + mSizeMax ) * 0.5;
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix( sMid, target, strong * abs( mSizeBy ) ) * ( 0.65 + 0.7 * hh.z );
            size *= exp( ( hh.w - 0.5 ) * 1.9 );
            size = clamp( size, 0.4 * mSizeMin, 2.0 * mSizeMax );

            // Light pieces are flung harder, heavy ones lag behind the body.
            float massK = clamp( size / max( sMid, 1e-4 ), 0.4, 2.5 );
            if ( !drip )
                vel = ( vel - inherited ) / sqrt( massK ) + inherited * ( 0.7 + 0.6 * fract( 5.3 * hh.y ) );

            lifeS = 0.6 + 0.8 * fract( 7.31 * hh.x + hh.w );
            ph = 97.0 * hh.x;
            break;
        }
    }

    if ( stage < 0.5 )
        fragColor = vec4( pos, vel );
    else if ( stage < 1.5 )
        fragColor = vec4( max( life, 0.0 ), grav, ang, spin );
    else if ( stage < 2.5 )
        fragColor = vec4( size, ph, spawned, lifeS );
    else
        fragColor = vec4( z, vz, tilt, tspd );
}
)GLSL";
