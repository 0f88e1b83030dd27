// Body motion on the mask field: optical-flow velocity, an inertial spring per field texel, and
// the once-per-frame low-pass of its displacement for big outputs.
#pragma once

// What the flow tracks, once per field texel: the central differences of the signal (mostly the
// soft mask, with some luminance structure) along x and y, its change since the frame stored in
// physVTex, and the signal itself. The target is the field with a frame of one texel around it,
// whose texels hold the same quantities taken just outside the field; every sample of the field
// clamps to its edge on its own. All of them are piecewise linear between texel centres, so a
// bilinear sample of this texture anywhere (clamped to its own edge beyond the frame, where the
// differences are 0 and the rest constant) equals the same quantities taken from bilinear samples
// of the field, at the border too.
inline constexpr const char kPhysicsSignalFS[] = R"GLSL(#version 410 core
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
layout( location = 0 ) out vec4 signalOut;
layout( location = 1 ) out vec4 spreadOut;   // previous body velocity (rg) and soft mask (b), framed alike

// Every read lands on a field texel centre, or beyond the edge: plain texel reads with the index
// clamped, which is what the clamped, filtered read gives there, at half its cost.
vec4 at( sampler2D t, ivec2 p ) { return texelFetch( t, clamp( p, ivec2( 0 ), textureSize( t, 0 ) - 1 ), 0 ); }

float sig( ivec2 p )
{
    vec4 f = at( fieldTex, p );
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    ivec2 p = ivec2( gl_FragCoord.xy ) - 1;   // the framed texel's field texel
    vec4 before = at( physVTex, p );
    vec4 f = at( fieldTex, p );
    float s = 0.75 * f.g + 0.25 * f.a;
    spreadOut = vec4( at( physTex, p ).rg, f.g, 0.0 );
    signalOut = vec4( sig( p + ivec2( 1, 0 ) ) - sig( p - ivec2( 1, 0 ) ),
                      sig( p + ivec2( 0, 1 ) ) - sig( p - ivec2( 0, 1 ) ),
                      s - ( 0.75 * before.b + 0.25 * before.a ),
                      s );
}
)GLSL";

// The frame of one texel that kPhysicsSignalFS adds on every side of the field. Its second output
// frames the previous velocity and the soft mask the same way, so a bilinear read of it equals the
// two reads of the field textures it replaces, clamped to their edges, anywhere.
inline constexpr int kPhysicsSignalFrame = 1;

// One step of the body physics, written to both halves of the state at once: the spring velocity
// with this frame's soft mask and luma (read back next frame for the temporal derivative), and the
// state itself, body velocity and spring displacement. Velocities are in uv per second,
// displacements in uv.
inline constexpr const char kPhysicsFS[] = R"GLSL(#version 410 core
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform sampler2D signalTex;   // kPhysicsSignalFS of this frame, one texel wider on every side
uniform sampler2D spreadTex;   // its second output: previous velocity rg, soft mask b
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
in vec2 uv;
layout( location = 0 ) out vec4 springOut;  // physVTex
layout( location = 1 ) out vec4 stateOut;   // physTex
layout( location = 2 ) out vec4 tapsOut;    // the displacement alone, for the inertia taps (rg)

// The sums of the flow's window: products of the spatial gradients and the temporal derivative.
struct Window { float xx, xy, yy, xt, yt; };
Window window;

// One window sample s (signal differences along x, y and in time) at step (i, j).
void addToWindow( vec4 s, int i, int j, vec2 e )
{
    vec2 g = s.xy / ( 2.0 * e );
    float t = s.z / dt;
    float w = exp( -float( i * i + j * j ) * 0.25 );
    window.xx += g.x * g.x * w;
    window.xy += g.x * g.y * w;
    window.yy += g.y * g.y * w;
    window.xt += g.x * t * w;
    window.yt += g.y * t * w;
}

void main()
{
    vec2 e = fieldTexel;
    ivec2 texel = ivec2( gl_FragCoord.xy );   // this texel's own values: plain reads
    vec4 F = texelFetch( fieldTex, texel, 0 );
    vec4 Pp = texelFetch( physTex, texel, 0 );
    vec4 Vp = texelFetch( physVTex, texel, 0 );

    // Lucas-Kanade over a Gaussian-weighted 5 x 5 window, 1.5 texels apart, read from the framed
    // signal: this texel's centre there is one texel further in. Where both steps are even the
    // sample sits on a texel centre and is a plain texel read; the others are filtered reads.
    ivec2 signalIndex = texel + 1;
    ivec2 signalLast = textureSize( signalTex, 0 ) - 1;
    vec2 signalTexel = 1.0 / vec2( textureSize( signalTex, 0 ) );
    vec2 signalCentre = ( gl_FragCoord.xy + 1.0 ) * signalTexel;
    window = Window( 0.0, 0.0, 0.0, 0.0, 0.0 );
    for( int j = -2; j <= 2; j += 2 )
        for( int i = -2; i <= 2; i += 2 )
            addToWindow( texelFetch( signalTex, clamp( signalIndex + ivec2( i, j ) * 3 / 2, ivec2( 0 ), signalLast ), 0 ),
                         i, j, e );
    for( int j = -1; j <= 1; j += 2 )
        for( int i = -2; i <= 2; i++ )
            addToWindow( texture( signalTex, signalCentre + vec2( float( i ), float( j ) ) * signalTexel * 1.5 ), i, j, e );
    for( int j = -2; j <= 2; j += 2 )
        for( int i = -1; i <= 1; i += 2 )
            addToWindow( texture( signalTex, signalCentre + vec2( float( i ), float( j ) ) * signalTexel * 1.5 ), i, j, e );
    float Sxx = window.xx, Sxy = window.xy, Syy = window.yy, Sxt = window.xt, Syt = window.yt;

    // Tikhonov regularisation keeps flat or one-directional windows solvable.
    float tr = Sxx + Syy;
    float lambda = tr * 0.02 + 1e-3;
    float det = ( Sxx + lambda ) * ( Syy + lambda ) - Sxy * Sxy;
    vec2 vn = -vec2( ( Syy + lambda ) * Sxt - Sxy * Syt, ( Sxx + lambda ) * Syt - Sxy * Sxt ) / max( det, 1e-6 );
    vn = clamp( vn, -4.0, 4.0 );
    vn *= smoothstep( 0.03, 0.09, length( vn ) );   // keying and sensor noise is not motion

    // Trust the flow only where there is structure to track.
    float w = smoothstep( 20.0, 200.0, tr ) * warm;

    // Spread velocities from the neighbourhood, those from inside the body weigh more.
    vec2 nbr = vec2( 0.0 );
    float nbrWeight = 0.0;
    for( int k = 0; k < 8; k++ )
    {
        float an = 6.2831853 * float( k ) / 8.0;
        vec2 q = uv + vec2( cos( an ), sin( an ) ) * e * 2.5;
        vec4 n = texture( spreadTex, ( q / e + 1.0 ) * signalTexel );   // q in the framed texture
        float wm = 0.3 + n.b;
        nbr += n.rg * wm;
        nbrWeight += wm;
    }
    nbr /= nbrWeight;

    // The body keeps its velocity longer than empty space.
    float inside = smoothstep( 0.3, 0.7, F.g );
    float keep = exp( -dt * mix( 4.0, 1.5, inside ) );
    vec2 vel = mix( mix( nbr, Pp.rg, 0.35 ) * keep, vn, w * 0.6 ) * warm;
    vec2 acc = clamp( ( vel - Pp.rg ) / dt, -6.0, 6.0 );

    // Damped spring at 1.6 Hz, damping ratio 0.35: the displacement lags and overshoots.
    float stiffness = 101.0;
    float damping = 2.0 * 0.35 * sqrt( stiffness );
    vec2 sv = Vp.rg + ( -stiffness * Pp.ba - damping * Vp.rg - acc * 3.0 * inertia ) * dt;
    vec2 D = clamp( Pp.ba + sv * dt, -0.08, 0.08 );

    springOut = vec4( sv * warm, F.g, F.a );
    stateOut = vec4( vel, D * warm );
    tapsOut = vec4( D * warm, 0.0, 1.0 );
}
)GLSL";

// The wrapper's nine-tap golden-angle filter of the displacement, done once at field size.
inline constexpr const char kInertiaFS[] = R"GLSL(#version 410 core
uniform sampler2D physTex;
uniform float aspYX;   // output height / width
in vec2 uv;
out vec4 fragColor;

void main()
{
    vec2 sum = vec2( 0.0 );
    float weight = 0.0;
    for( int k = 0; k < 9; k++ )
    {
        float an = 2.39996 * float( k );
        float rr = ( k == 0 ) ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
        vec2 o = vec2( cos( an ) * rr * aspYX, sin( an ) * rr );
        float w = ( k == 0 ) ? 2.0 : 1.0;
        sum += w * texture( physTex, clamp( uv + o, 0.0, 1.0 ) ).ba;
        weight += w;
    }
    fragColor = vec4( sum / weight, 0.0, 1.0 );
}
)GLSL";

// Where the nine inertia taps of the main pass can see a displacement. A tile is 8 x 8 field texels;
// the first pass takes the largest displacement length within each tile (a non-finite one counts as
// large), the second marks every tile with a large one within `radius` tiles. "Large" is 0.0014 and
// up: an average of displacements all below it stays below 0.0015, where the wrapper's fade gives
// exactly 0, so an unmarked tile needs no tap at all.
inline constexpr int kInertiaTileTexels = 8;

inline constexpr const char kInertiaTileMaxFS[] = R"GLSL(#version 410 core
uniform sampler2D physTex;
out vec4 fragColor;

void main()
{
    ivec2 last = textureSize( physTex, 0 ) - 1;
    ivec2 base = ivec2( gl_FragCoord.xy ) * 8;
    float largest = 0.0;
    for( int j = 0; j < 8; j++ )
    {
        for( int i = 0; i < 8; i++ )
        {
            float d = length( texelFetch( physTex, min( base + ivec2( i, j ), last ), 0 ).ba );
            largest = max( largest, ( d < 1.0 ) ? d : 1.0 );
        }
    }
    fragColor = vec4( largest, 0.0, 0.0, 1.0 );
}
)GLSL";

inline constexpr const char kInertiaReachFS[] = R"GLSL(#version 410 core
uniform sampler2D tileMax;
uniform ivec2 radius;   // in tiles
out vec4 fragColor;

void main()
{
    ivec2 last = textureSize( tileMax, 0 ) - 1;
    ivec2 centre = ivec2( gl_FragCoord.xy );
    ivec2 lo = max( centre - radius, ivec2( 0 ) );
    ivec2 hi = min( centre + radius, last );
    float largest = 0.0;
    for( int y = lo.y; y <= hi.y; y++ )
        for( int x = lo.x; x <= hi.x; x++ )
            largest = max( largest, texelFetch( tileMax, ivec2( x, y ), 0 ).r );
    fragColor = vec4( largest >= 0.0014 ? 1.0 : 0.0, 0.0, 0.0, 1.0 );
}
)GLSL";

// The main pass's two indirect draw commands, written from the reach tiles: texel 0 draws the
// full-screen quad (six vertices) once while any tile is marked, texel 1 once while none is. Each
// texel is one glDrawArraysIndirect command: count, instance count, first vertex, reserved.
inline constexpr int kReachCommandIfMarked = 0;       // byte offsets in the command buffer
inline constexpr int kReachCommandIfNoneMarked = 16;

inline constexpr const char kReachCommandsFS[] = R"GLSL(#version 410 core
uniform sampler2D reachTex;
out uvec4 command;

void main()
{
    ivec2 size = textureSize( reachTex, 0 );
    uint marked = 0u;
    for( int y = 0; y < size.y && marked == 0u; y++ )
    {
        for( int x = 0; x < size.x; x++ )
        {
            if( texelFetch( reachTex, ivec2( x, y ), 0 ).r > 0.5 )
                marked = 1u;
        }
    }
    uint instances = int( gl_FragCoord.x ) == 0 ? marked : 1u - marked;
    command = uvec4( 6u, instances, 0u, 0u );
}
)GLSL";
