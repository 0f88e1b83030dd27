// The shared GLSL library every effect is written against.
// It goes through the safe-math rewrite together with the effect text, so every call of
// pow, sqrt, log, log2, atan, normalize and smoothstep in here must match one of the fx*
// overloads (same-typed pow arguments, log/log2 only on float or vec3).
// It relies on resolution, time, inputTexture, fragColor and the float uniforms Scope,
// Mask_Source, Luma_Key and Inertia being declared ahead of it.
#pragma once

// Supplies the GLSL helpers for an effect: bounded texture reads, coordinates, hashes and noise,
// premultiplied compositing, relief lighting and brand overlays. Colour is un-premultiplied only
// where alpha exceeds a small threshold, so empty pixels do not divide by zero. Lighting takes its
// normals from differences in the mask blurs; make3DPM lays rimTube3 over the lit effect and the
// shadow beneath both. P space is scaled by picture height: at 1920x1080, uv.x 0.5 becomes about
// 0.889. The fbm sums divide by their total weight, 0.96875 for fbm2's five octaves, so a changed
// octave count needs a new divisor.
inline constexpr const char kCommonGLSL[] = R"GLSL(
// QuorFX common
uniform vec2 maxUV;
uniform sampler2D maskField;     // r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;
uniform float beatClock;         // host bars elapsed
uniform sampler2D motionField;   // r history, g raw motion, b luma
uniform sampler2D physField;     // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;      // past frames, newest first
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;
uniform float fxGrainPhase;      // fract(clock seconds x 13.7), exact however long the clock runs
#define PI  3.14159265359
#define TAU 6.28318530718
uniform sampler2D brandTex;      // one text line per row, coverage in r
uniform vec4 brandRow[16];       // x used u width, y v top, z v bottom, w width in line heights
uniform int brandLines;
uniform sampler2D brandLogo;     // premultiplied, mipmapped
uniform vec4 brandLogoInfo;      // x loaded, y aspect, z placement, w opacity
uniform vec4 brandLogoPos;       // xy offset, z size, w line spacing

// ---- field and memory accessors ----
vec4 motionAt( vec2 p ) { return texture( motionField, clamp( p, 0.0, 1.0 ) ); }
vec2 bodyVel( vec2 p )  { return texture( physField, clamp( p, 0.0, 1.0 ) ).rg; }
vec2 inertiaD( vec2 p ) { return texture( physField, clamp( p, 0.0, 1.0 ) ).ba; }
vec4 field( vec2 p )    { return texture( maskField, clamp( p, 0.0, 1.0 ) ); }
vec4 stateAt( vec2 p )  { return texture( stateTex, clamp( p, 0.0, 1.0 ) ); }

// Per-cell data must not be blended between texels: fetch the one under p.
vec4 stateCell( vec2 p )
{
    ivec2 s = textureSize( stateTex, 0 );
    ivec2 t = clamp( ivec2( p * vec2( s ) ), ivec2( 0 ), s - 1 );
    return texelFetch( stateTex, t, 0 );
}
vec4 preAt( vec2 p ) { return texture( preTex, clamp( p, 0.0, 1.0 ) ); }
vec4 preCell( vec2 p )
{
    ivec2 s = textureSize( preTex, 0 );
    ivec2 t = clamp( ivec2( p * vec2( s ) ), ivec2( 0 ), s - 1 );
    return texelFetch( preTex, t, 0 );
}
vec4 echoAt( int i, vec2 p )
{
    vec2 q = clamp( p, 0.0, 1.0 );
    if( i == 0 ) return texture( echoTex0, q );
    if( i == 1 ) return texture( echoTex1, q );
    if( i == 2 ) return texture( echoTex2, q );
    return texture( echoTex3, q );
}

// ---- coordinates (P space: height 1, width ASPECT()) ----
float ASPECT() { return resolution.x / max( resolution.y, 1.0 ); }
float PX() { return 1.0 / max( resolution.y, 1.0 ); }
vec2 toP( vec2 uv ) { return vec2( uv.x * ASPECT(), uv.y ); }
vec2 toUV( vec2 P ) { return vec2( P.x / ASPECT(), P.y ); }
mat2 rot2( float a )
{
    float c = cos( a ), s = sin( a );
    return mat2( c, s, -s, c );
}

// ---- hashes: arithmetic only, so every driver gives the same values ----
float hash11( float p )
{
    p = fract( p * 0.1031 );
    p = p * ( p + 33.33 );
    p = p * ( p + p );
    return fract( p );
}
float hash21( vec2 p )
{
    vec3 q = fract( p.xyx * 0.1031 );
    q = q + dot( q, q.yzx + 33.33 );
    return fract( ( q.x + q.y ) * q.z );
}
vec2 hash22( vec2 p )
{
    vec3 q = fract( p.xyx * vec3( 0.1031, 0.1030, 0.0973 ) );
    q = q + dot( q, q.yzx + 33.33 );
    return fract( ( q.xx + q.yz ) * q.zy );
}
vec3 hash32( vec2 p )
{
    vec3 q = fract( p.xyx * vec3( 0.1031, 0.1030, 0.0973 ) );
    q = q + dot( q, q.yxz + 33.33 );
    return fract( ( q.xxy + q.yzz ) * q.zyx );
}

// ---- noises ----
float vnoise( vec2 p )
{
    vec2 i = floor( p );
    vec2 f = fract( p );
    vec2 u = f * f * ( 3.0 - 2.0 * f );
    float a = hash21( i );
    float b = hash21( i + vec2( 1.0, 0.0 ) );
    float c = hash21( i + vec2( 0.0, 1.0 ) );
    float d = hash21( i + vec2( 1.0, 1.0 ) );
    return mix( mix( a, b, u.x ), mix( c, d, u.x ), u.y );
}

vec3 _m289( vec3 x ) { return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0; }
vec4 _m289( vec4 x ) { return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0; }
vec4 _perm( vec4 x ) { return _m289( ( 34.0 * x + 1.0 ) * x ); }
vec4 _tis( vec4 r ) { return 1.79284291400159 - 0.85373472095314 * r; }

// 3D simplex noise, roughly -1..1.
float snoise( vec3 v )
{
    const vec2 C = vec2( 1.0 / 6.0, 1.0 / 3.0 );

    // skewed cell and the offset from its origin corner
    vec3 i = floor( v + dot( v, C.yyy ) );
    vec3 x0 = v - i + dot( i, C.xxx );

    // the other three corners, ordered by the offset's components
    vec3 g = step( x0.yzx, x0.xyz );
    vec3 l = 1.0 - g;
    vec3 i1 = min( g, l.zxy );
    vec3 i2 = max( g, l.zxy );
    vec3 x1 = x0 - i1 + C.xxx;
    vec3 x2 = x0 - i2 + C.yyy;
    vec3 x3 = x0 - 0.5;

    i = _m289( i );
    vec4 p = _perm( _perm( _perm(
                 i.z + vec4( 0.0, i1.z, i2.z, 1.0 ) )
               + i.y + vec4( 0.0, i1.y, i2.y, 1.0 ) )
               + i.x + vec4( 0.0, i1.x, i2.x, 1.0 ) );

    // gradients from a 7x7 grid folded onto an octahedron
    float n_ = 0.142857142857;
    vec3 ns = n_ * vec3( 2.0, 0.5, 1.0 ) - vec3( 0.0, 1.0, 0.0 );
    vec4 j = p - 49.0 * floor( p * ns.z * ns.z );
    vec4 x_ = floor( j * ns.z );
    vec4 y_ = floor( j - 7.0 * x_ );
    vec4 x = x_ * ns.x + ns.yyyy;
    vec4 y = y_ * ns.x + ns.yyyy;
    vec4 h = 1.0 - abs( x ) - abs( y );
    vec4 b0 = vec4( x.xy, y.xy );
    vec4 b1 = vec4( x.zw, y.zw );
    vec4 s0 = floor( b0 ) * 2.0 + 1.0;
    vec4 s1 = floor( b1 ) * 2.0 + 1.0;
    vec4 sh = -step( h, vec4( 0.0 ) );
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
    vec3 g0 = vec3( a0.xy, h.x );
    vec3 g1 = vec3( a0.zw, h.y );
    vec3 g2 = vec3( a1.xy, h.z );
    vec3 g3 = vec3( a1.zw, h.w );
    vec4 nrm = _tis( vec4( dot( g0, g0 ), dot( g1, g1 ), dot( g2, g2 ), dot( g3, g3 ) ) );
    g0 *= nrm.x;
    g1 *= nrm.y;
    g2 *= nrm.z;
    g3 *= nrm.w;

    vec4 m = max( 0.6 - vec4( dot( x0, x0 ), dot( x1, x1 ), dot( x2, x2 ), dot( x3, x3 ) ), 0.0 );
    m = m * m;
    return 42.0 * dot( m * m, vec4( dot( g0, x0 ), dot( g1, x1 ), dot( g2, x2 ), dot( g3, x3 ) ) );
}

float fbm2( vec2 p )
{
    float s = 0.0, a = 0.5;
    mat2 r = rot2( 0.5 );
    for( int k = 0; k < 5; k++ )
    {
        s += a * vnoise( p );
        p = r * p * 2.03 + 11.7;
        a *= 0.5;
    }
    return s / 0.96875;
}

float fbm3( vec3 p )
{
    float s = 0.0, a = 0.5;
    for( int k = 0; k < 4; k++ )
    {
        s += a * snoise( p );
        p = p * 2.02 + vec3( 5.1, 1.7, 9.3 );
        a *= 0.5;
    }
    return 0.5 + 0.5 * s / 0.9375;
}

// ---- colour and input ----
float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

// Reads stop at the centres of the outermost visible texels on all four sides: a host texture may
// be larger than its picture, and linear filtering across the picture's edge would blend that
// padding in (or, with a repeating texture, the opposite edge, also at the left and bottom). A program built for a texture without padding
// that clamps to its edge has FX_INPUT_GUARD 0: there the plain read gives the same texels.
#ifndef FX_INPUT_GUARD
#define FX_INPUT_GUARD 1
#endif
vec4 srcPM( vec2 p )
{
#if FX_INPUT_GUARD
    vec2 halfTexel = 0.5 / vec2( textureSize( inputTexture, 0 ) );
    return texture( inputTexture, min( max( clamp( p, 0.0, 1.0 ) * maxUV, halfTexel ), maxUV - halfTexel ) );
#else
    return texture( inputTexture, clamp( p, 0.0, 1.0 ) * maxUV );
#endif
}
vec3 srcRGB( vec2 p )
{
    vec4 c = srcPM( p );
    return c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
}

// Person mask at full resolution, following Scope / Mask_Source / Luma_Key.
float maskAt( vec2 p )
{
    if( Scope < 0.5 )
        return 1.0;
    int m = int( Mask_Source + 0.5 );
    if( m == 1 )
    {
        vec4 c = srcPM( p );
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
        return smoothstep( Luma_Key - 0.04, Luma_Key + 0.04, luma( s ) ) * step( 1e-4, c.a );
    }
    if( m == 2 )
        return 1.0;
    return srcPM( p ).a;
}

vec3 grad4( float t, vec3 a, vec3 b, vec3 c, vec3 d )
{
    t = clamp( t, 0.0, 1.0 ) * 3.0;
    if( t < 1.0 ) return mix( a, b, t );
    if( t < 2.0 ) return mix( b, c, t - 1.0 );
    return mix( c, d, t - 2.0 );
}

vec3 hex( int h )
{
    return vec3( float( ( h >> 16 ) & 255 ), float( ( h >> 8 ) & 255 ), float( h & 255 ) ) / 255.0;
}

// ---- premultiplied output ----
vec4 outPM( vec3 c, float a )
{
    a = clamp( a, 0.0, 1.0 );
    return vec4( clamp( c, 0.0, 1.0 ) * a, a );
}

// The picture as the host gets it: no NaN/Inf, every channel in 0..1, which is what an 8-bit
// framebuffer would keep of it; a float framebuffer keeps whatever is written. Colour may stay
// above its coverage (light added over a transparent edge), as it does in 8 bits.
vec4 fxHandOver( vec4 c )
{
    if( any( isnan( c ) ) || any( isinf( c ) ) )
        return vec4( 0.0 );
    return clamp( c, 0.0, 1.0 );
}

// Last guard before writing: no NaN/Inf, in range, and never brighter than its coverage.
vec4 safePM( vec4 c )
{
    c = fxHandOver( c );
    c.rgb = min( c.rgb, vec3( c.a ) );
    return c;
}

vec4 over( vec4 top, vec4 under ) { return top + under * ( 1.0 - top.a ); }

// Premultiplied hud over a straight colour with its own alpha.
void hudOver( inout vec3 col, inout float alpha, vec4 hud )
{
    float na = hud.a + alpha * ( 1.0 - hud.a );
    if( na > 1e-4 )
        col = ( hud.rgb + col * alpha * ( 1.0 - hud.a ) ) / na;
    alpha = na;
}

// ---- field geometry ----
// Gradient of field channel ch (0 r .. 3 a) per uv unit; points into the person.
vec2 fieldGrad( vec2 p, int ch )
{
    vec2 e = 1.5 * fieldTexel;
    int c = clamp( ch, 0, 3 );
    vec4 dx = field( p + vec2( e.x, 0.0 ) ) - field( p - vec2( e.x, 0.0 ) );
    vec4 dy = field( p + vec2( 0.0, e.y ) ) - field( p - vec2( 0.0, e.y ) );
    return vec2( dx[c] / ( 2.0 * e.x ), dy[c] / ( 2.0 * e.y ) );
}

// ---- end of QuorFX common ----

// ---- physics helpers ----
vec2 bodyVelP( vec2 p )
{
    vec2 v = bodyVel( p ) * 1.6;
    return vec2( v.x * ASPECT(), v.y );
}
vec2 inertiaP( vec2 p )
{
    vec2 d = inertiaD( p );
    return vec2( d.x * ASPECT(), d.y ) * Inertia;
}

// ---- 3D relief lighting ----
// The soft and wide mask blurs act as a rounded height field, the luminance adds fine relief.
// Dividing by flatD and subtracting flatS makes a flat, filled field leave the colour as it is.
vec3 vol3D( vec3 col, vec2 uv, float amt )
{
    if( amt <= 0.001 )
        return col;
    vec2 e = 2.0 * fieldTexel;
    vec4 F = field( uv );
    vec4 Fx1 = field( uv + vec2( e.x, 0.0 ) );
    vec4 Fx0 = field( uv - vec2( e.x, 0.0 ) );
    vec4 Fy1 = field( uv + vec2( 0.0, e.y ) );
    vec4 Fy0 = field( uv - vec2( 0.0, e.y ) );
    vec2 gB = vec2( 0.65 * ( Fx1.b - Fx0.b ) + 0.35 * ( Fx1.g - Fx0.g ),
                    0.65 * ( Fy1.b - Fy0.b ) + 0.35 * ( Fy1.g - Fy0.g ) );
    vec2 gL = vec2( Fx1.a - Fx0.a, Fy1.a - Fy0.a ) * step( 0.2, F.r );
    vec2 gM = vec2( Fx1.r - Fx0.r, Fy1.r - Fy0.r );
    vec3 N = normalize( vec3( -( 7.0 * gB + 1.2 * gM + 1.8 * gL ), 1.0 ) );

    vec3 Ld = normalize( vec3( -0.45, 0.55, 0.7 ) );
    vec3 H = normalize( Ld + vec3( 0.0, 0.0, 1.0 ) );
    float flatD = 0.3 + Ld.z;
    float flatS = pow( H.z, 40.0 );

    float dif = ( 0.3 + clamp( dot( N, Ld ), 0.0, 1.0 ) ) / flatD;
    float rim = pow( 1.0 - clamp( N.z, 0.0, 1.0 ), 1.6 );
    float spc = max( pow( clamp( dot( N, H ), 0.0, 1.0 ), 40.0 ) - flatS, 0.0 );
    float ao = mix( 1.0, 0.45 * smoothstep( 0.0, 0.6, F.b ) + 0.55, step( 0.02, 1.0 - F.b ) );
    vec3 lit = col * dif * ao + ( 0.6 * col + 0.4 ) * rim * 0.7 + 0.55 * spc;
    return mix( col, lit, amt * smoothstep( 0.02, 0.25, F.r + 0.5 * F.g ) );
}

vec4 vol3DPM( vec4 pm, vec2 uv, float amt )
{
    vec3 c = pm.a > 1e-4 ? pm.rgb / pm.a : vec3( 0.0 );
    return vec4( vol3D( c, uv, amt ) * pm.a, pm.a );
}

// ---- 2D to 3D ----
// A lit tube along a contour of the wide mask blur (premultiplied).
vec4 rimTube3( vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy )
{
    if( width <= 0.001 )
        return vec4( 0.0 );
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + 0.2 * inset;
    vec2 pp = uv * vec2( ASPECT(), 1.0 );
    // The lumps drift at 0.1 noise cells per second on a circle that closes every 4096 s, the
    // period `time` wraps at: seamless, and small enough for float however long the show runs.
    const float rimTurn = 6.28318530718 / 4096.0;
    vec2 drift = ( 0.1 / rimTurn ) * vec2( 1.0 - cos( rimTurn * time ), sin( rimTurn * time ) );
    float nz = ( fbm2( 7.0 * pp + drift ) - 0.5 ) * lumpy * 1.2;

    float b = field( uv ).b;
    float w = 1.0 - abs( b - cb ) / hw + nz;
    if( w <= 0.0 )
        return vec4( 0.0 );

    vec2 e = 1.5 * fieldTexel;
    float wx = abs( field( uv + vec2( e.x, 0.0 ) ).b - cb ) - abs( field( uv - vec2( e.x, 0.0 ) ).b - cb );
    float wy = abs( field( uv + vec2( 0.0, e.y ) ).b - cb ) - abs( field( uv - vec2( 0.0, e.y ) ).b - cb );
    float prof = sqrt( clamp( w, 0.0, 1.0 ) );
    vec3 N = normalize( vec3( vec2( wx, wy ) / hw * 5.0 / max( prof, 0.2 ) + 0.6 * vec2( nz, nz ), 1.0 ) );

    vec3 Ld = normalize( vec3( -0.4, 0.6, 0.7 ) );
    float df = max( dot( N, Ld ), 0.0 );
    float sp = pow( max( dot( reflect( -Ld, N ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 20.0 + 60.0 * gloss );
    float fr = ( 1.0 - N.z ) * ( 1.0 - N.z );
    vec3 col = mix( c0, c1, df ) * ( 0.45 + 0.7 * df ) + hi * sp * ( 0.4 + gloss ) + c1 * fr * 0.35;
    float al = smoothstep( 0.0, 0.15, w );
    return vec4( col * al, al );
}

// The finished 2D effect as a lit 3D object, with a rim of its own material and a drop shadow.
vec4 make3DPM( vec4 fx, vec2 uv, float relief, float edge, float shadow )
{
    vec2 e = 2.0 * fieldTexel;
    vec4 F = field( uv );
    vec4 Fx1 = field( uv + vec2( e.x, 0.0 ) );
    vec4 Fx0 = field( uv - vec2( e.x, 0.0 ) );
    vec4 Fy1 = field( uv + vec2( 0.0, e.y ) );
    vec4 Fy0 = field( uv - vec2( 0.0, e.y ) );
    vec2 gB = vec2( 0.65 * ( Fx1.b - Fx0.b ) + 0.35 * ( Fx1.g - Fx0.g ),
                    0.65 * ( Fy1.b - Fy0.b ) + 0.35 * ( Fy1.g - Fy0.g ) );
    vec2 gL = vec2( Fx1.a - Fx0.a, Fy1.a - Fy0.a ) * step( 0.2, F.r );
    vec3 N = normalize( vec3( -( 7.5 * gB + 2.2 * gL ) * relief, 1.0 ) );

    vec3 c = fx.a > 1e-4 ? fx.rgb / fx.a : vec3( 0.0 );
    float cm = max( c.r, max( c.g, c.b ) );
    vec3 hueC = cm > 1e-3 ? c / cm : vec3( 1.0 );

    // the warm key swings with the body's motion
    vec2 bv = bodyVel( uv ) * 1.6;
    vec3 V = vec3( 0.0, 0.0, 1.0 );
    vec3 Lk = normalize( vec3( -0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62 ) );
    vec3 Lr = normalize( vec3( 0.75, 0.25, -0.35 ) );
    vec3 Lf = normalize( vec3( 0.5, -0.3, 0.8 ) );

    float dk = max( dot( N, Lk ), 0.0 );
    float df = max( dot( N, Lf ), 0.0 );
    float wrapR = clamp( ( dot( N, Lr ) + 0.55 ) / 1.55, 0.0, 1.0 );
    float fres = pow( 1.0 - max( N.z, 0.0 ), 2.5 );
    vec3 Hk = normalize( Lk + V );
    float nh = max( dot( N, Hk ), 0.0 );
    float coat = pow( nh, 110.0 );
    float broad = pow( nh, 14.0 );
    float ao = mix( 0.55, 1.0, smoothstep( 0.45, 0.92, F.b ) );

    vec3 lit = c * ( vec3( 1.0, 0.96, 0.9 ) * dk + vec3( 0.75, 0.85, 1.0 ) * 0.28 * df + 0.4 ) * ao
             + vec3( 1.0, 0.97, 0.92 ) * ( 0.95 * coat + 0.18 * broad )
             + mix( vec3( 0.65, 0.8, 1.0 ), hueC, 0.65 ) * fres * wrapR * 0.9;
    lit = 1.0 - exp( -1.7 * lit );
    lit = mix( vec3( luma( lit ) ), lit, 1.18 );
    vec4 r = vec4( mix( c, lit, clamp( 1.1 * relief, 0.0, 1.0 ) ) * fx.a, fx.a );

    // rim: tinted by the effect where it covers, else by the source just inside the outline
    vec2 g = fieldGrad( uv, 2 );
    vec2 inw = length( g ) > 1e-3 ? 0.015 * normalize( g ) : vec2( 0.0 );
    vec4 s4 = srcPM( uv + inw );
    vec3 tint = fx.a > 0.25 ? c : ( s4.a > 1e-3 ? s4.rgb / s4.a : vec3( 0.6 ) );
    vec4 rim = rimTube3( uv, edge, 0.3 * tint, 1.15 * tint + 0.05, vec3( 1.0 ), 0.9, 0.35, 0.55 );
    vec4 res = over( rim, r );

    // soft drop shadow plus a tight contact shadow, both down and to the right
    float sh = 0.55 * smoothstep( 0.05, 0.55, field( uv - vec2( 0.02, -0.032 ) ).b )
             + 0.35 * smoothstep( 0.3, 0.6, field( uv - vec2( 0.004, -0.006 ) ).b );
    return over( res, vec4( 0.0, 0.0, 0.0, clamp( sh * shadow, 0.0, 0.9 ) * ( 1.0 - res.a ) ) );
}

// ---- brand kit ----
float brandW( int k )
{
    return ( k >= 0 && k < brandLines && k < 16 ) ? brandRow[k].w : 0.0;
}

// Coverage of text line k; q in line heights, x 0..brandW(k), y 0..1 upwards.
// Level 0 explicitly: this is read inside per-pixel branches.
float brandInk( int k, vec2 q )
{
    if( k < 0 || k >= brandLines || k >= 16 )
        return 0.0;
    vec4 r = brandRow[k];
    if( q.x < 0.0 || q.y < 0.0 || q.x > brandW( k ) || q.y > 1.0 )
        return 0.0;
    vec2 t = vec2( q.x / max( r.w, 1e-4 ) * r.x, mix( r.z, r.y, q.y ) );
    return textureLod( brandTex, t, 0.0 ).r;
}

float brandText( int k, vec2 P, vec2 org, float h ) { return brandInk( k, ( P - org ) / h ); }

bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && int( brandLogoInfo.z + 0.5 ) == 1; }
float brandLogoAsp() { return max( brandLogoInfo.y, 0.05 ); }

// Explicit mip level: automatic derivatives are undefined inside per-pixel branches.
vec4 brandLogoPML( vec2 q, float lod )
{
    if( !brandHasLogo() || q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0 )
        return vec4( 0.0 );
    return textureLod( brandLogo, vec2( q.x, 1.0 - q.y ), lod ) * brandLogoInfo.w;
}
float brandLogoLod( float h )
{
    return max( 0.0, log2( max( brandLogoPos.w, 1.0 ) / max( h * resolution.y, 1.0 ) ) );
}
vec4 brandLogoPM( vec2 q ) { return brandLogoPML( q, 0.0 ); }
vec4 brandLogoAt( vec2 P, vec2 org, float h )
{
    return brandLogoPML( ( P - org ) / vec2( h * brandLogoAsp(), h ), brandLogoLod( h ) );
}
float brandLogoGap( float h )
{
    return brandWithText() ? h * 1.25 * brandLogoPos.z * brandLogoAsp() + 0.35 * h : 0.0;
}
vec4 brandLogoBeside( vec2 P, vec2 textOrg, float h )
{
    if( !brandWithText() )
        return vec4( 0.0 );
    float lh = 1.25 * h * brandLogoPos.z;
    vec2 o = vec2( textOrg.x - brandLogoGap( h ), textOrg.y + ( h - lh ) * 0.5 ) + 3.0 * h * brandLogoPos.xy;
    return brandLogoAt( P, o, lh );
}
vec4 brandLogoAfter( vec2 P, vec2 textOrg, float h, float textW )
{
    if( !brandWithText() )
        return vec4( 0.0 );
    float lh = 1.25 * h * brandLogoPos.z;
    vec2 o = vec2( textOrg.x + textW + 0.35 * h, textOrg.y + ( h - lh ) * 0.5 ) + 3.0 * h * brandLogoPos.xy;
    return brandLogoAt( P, o, lh );
}

float brandL( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org, h ); }
float brandR( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org - vec2( brandW( k ) * h, 0.0 ), h ); }
float brandC( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org - vec2( brandW( k ) * h * 0.5, 0.0 ), h ); }

// Bold by smearing the line sideways by up to 0.075 line heights.
float brandLB( int k, vec2 P, vec2 org, float h, float b )
{
    float v = brandL( k, P, org, h );
    if( b > 0.0 )
        v = max( v, brandL( k, P - vec2( 0.075 * b * h, 0.0 ), org, h ) );
    return v;
}
float brandRB( int k, vec2 P, vec2 org, float h, float b )
{
    float v = brandR( k, P, org, h );
    if( b > 0.0 )
        v = max( v, brandR( k, P + vec2( 0.075 * b * h, 0.0 ), org, h ) );
    return v;
}

// Screen-anchored logo over the finished effect.
// Placement: 2 top left, 3 top right, 4 bottom left, 5 bottom right, others centre; 0 and 1 draw nothing here.
vec4 brandScreen( vec4 c, vec2 uv )
{
    int pl = int( brandLogoInfo.z + 0.5 );
    if( !brandHasLogo() || pl < 2 )
        return c;
    float A = ASPECT();
    float h = 0.16 * brandLogoPos.z;
    float w = h * brandLogoAsp();
    if( w > 0.92 * A )
    {
        h = h * 0.92 * A / w;
        w = 0.92 * A;
    }
    float m = 0.045;
    vec2 o;
    if( pl == 2 )      o = vec2( m, 1.0 - m - h );
    else if( pl == 3 ) o = vec2( A - m - w, 1.0 - m - h );
    else if( pl == 4 ) o = vec2( m, m );
    else if( pl == 5 ) o = vec2( A - m - w, m );
    else               o = vec2( ( A - w ) * 0.5, ( 1.0 - h ) * 0.5 );
    o += brandLogoPos.xy * vec2( A, 1.0 );
    vec4 l = brandLogoAt( toP( uv ), o, h );
    return l + c * ( 1.0 - l.a );
}
)GLSL";
