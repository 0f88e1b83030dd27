// Fragment shader of the thermal effect, written against the QuorFX common library.
// Keep the words for body velocity and spring lag out of this text, comments included:
// without them the framework applies its generic lag around this effect by itself.
#pragma once

// The GLSL fragment text turns source brightness into a false colour. Luma is read directly, or
// through 17 blur taps once Blur exceeds 0.1, then becomes one heat value through contrast, grain
// and the vertical tilt. That value indexes the chosen palette, and finish applies relief, blends
// with the source by Mix and premultiplies. Names such as Palette and Blur match the parameters
// added in IMAG_Vantor's constructor, so a rename must touch both. With the default Contrast and
// Gradient and no grain, luma 0.6 becomes 0.7, at the top edge 0.78; Crowd Heat scales that to
// 11.7, 70 percent from entry 11 to entry 12.
inline constexpr const char kVantorEffectGLSL[] = R"GLSL(
// ---- IMAG helpers ----
// picture coordinate, P-space position, pixel size, premultiplied source, its alpha, straight colour, luma
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3( 0.0 ); float L = luma( s );

vec3 S( vec2 p ) { return srcRGB( p ); }
float LU( vec2 p ) { return luma( srcRGB( p ) ); }
float tick( float r ) { return floor( time * r ); }

// per-pixel noise in -amt/2 .. amt/2 that changes every frame
float grain( float amt )
{
    return ( hash21( gl_FragCoord.xy + fxGrainPhase * 97.0 ) - 0.5 ) * amt;  // fxGrainPhase = fract( time * 13.7 )
}

vec3 rgb2hsv( vec3 c )
{
    vec4 K = vec4( 0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0 );
    vec4 p = mix( vec4( c.bg, K.wz ), vec4( c.gb, K.xy ), step( c.b, c.g ) );
    vec4 q = mix( vec4( p.xyw, c.r ), vec4( c.r, p.yzx ), step( p.x, c.r ) );
    float d = q.x - min( q.w, q.y );
    return vec3( abs( q.z + ( q.w - q.y ) / ( 6.0 * d + 1e-10 ) ), d / ( q.x + 1e-10 ), q.x );
}

vec3 hsv2rgb( vec3 c )
{
    vec3 p = abs( fract( c.x + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 );
    return c.z * mix( vec3( 1.0 ), clamp( p - 1.0, 0.0, 1.0 ), c.y );
}

vec3 hueRGB( float h, float sat ) { return hsv2rgb( vec3( fract( h ), sat, 1.0 ) ); }

float contrastF( float v, float c ) { return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 ); }

// Sobel magnitude of the source luma, taps r pixels apart
float edgeMag( vec2 uv, float r )
{
    vec2 o = r / resolution;
    float tl = LU( uv + vec2( -o.x, o.y ) );
    float tc = LU( uv + vec2( 0.0, o.y ) );
    float tr = LU( uv + vec2( o.x, o.y ) );
    float ml = LU( uv + vec2( -o.x, 0.0 ) );
    float mr = LU( uv + vec2( o.x, 0.0 ) );
    float bl = LU( uv + vec2( -o.x, -o.y ) );
    float bc = LU( uv + vec2( 0.0, -o.y ) );
    float br = LU( uv + vec2( o.x, -o.y ) );
    float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
    float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
    return length( vec2( gx, gy ) );
}

// radius-r blur of straight colour: centre plus two rings of eight taps (17 reads)
vec3 blurR( vec2 uv, float r )
{
    vec3 c = S( uv ) * 2.0;
    float w = 2.0;
    for( int i = 0; i < 8; i++ )
    {
        float an = float( i ) * 0.785398 + 0.39;
        vec2 d = vec2( cos( an ), sin( an ) ) / resolution;
        c += S( uv + d * r ) + S( uv + d * r * 0.5 ) * 1.5;
        w += 2.5;
    }
    return c / w;
}

// nearest and second-nearest cell feature distances
vec2 vor( vec2 q )
{
    vec2 c0 = floor( q );
    float d1 = 9.0, d2 = 9.0;
    for( int oy = -1; oy <= 1; oy++ )
    {
        for( int ox = -1; ox <= 1; ox++ )
        {
            vec2 id = c0 + vec2( float( ox ), float( oy ) );
            float d = length( q - id - hash22( id ) );
            if( d < d1 )
            {
                d2 = d1;
                d1 = d;
            }
            else if( d < d2 )
            {
                d2 = d;
            }
        }
    }
    return vec2( d1, d2 );
}

// relief by Volume_3D, blend with the source by Mix, premultiply and sanitise
vec4 finish( vec3 col, float alpha, vec2 uv )
{
    vec4 o = srcPM( uv );
    vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3( 0.0 );
    vec3 c = mix( orig, clamp( vol3D( clamp( col, 0.0, 1.0 ), uv, Volume_3D ), 0.0, 1.0 ), Mix );
    float aa = mix( o.a, clamp( alpha, 0.0, 1.0 ), Mix );
    return safePM( vec4( c * aa, aa ) );
}

// ---- "Crowd Heat" palette, cold to hot ----
const vec3 HEATC[16] = vec3[16](
    vec3( 0.037, 0.001, 0.037 ),
    vec3( 0.084, 0.001, 0.078 ),
    vec3( 0.110, 0.001, 0.094 ),
    vec3( 0.125, 0.003, 0.103 ),
    vec3( 0.063, 0.055, 0.083 ),
    vec3( 0.051, 0.063, 0.078 ),
    vec3( 0.051, 0.063, 0.078 ),
    vec3( 0.079, 0.047, 0.090 ),
    vec3( 0.218, 0.009, 0.117 ),
    vec3( 0.359, 0.002, 0.097 ),
    vec3( 0.391, 0.002, 0.100 ),
    vec3( 0.459, 0.003, 0.112 ),
    vec3( 0.515, 0.005, 0.131 ),
    vec3( 0.619, 0.027, 0.136 ),
    vec3( 0.725, 0.100, 0.116 ),
    vec3( 0.867, 0.380, 0.176 ) );

// piecewise linear over 15 equal segments; x = 1 lands exactly on the last entry
vec3 HEATC_at( float x )
{
    x = clamp( x, 0.0, 1.0 ) * 15.0;
    int i = int( min( floor( x ), 14.0 ) );
    return mix( HEATC[i], HEATC[i + 1], x - float( i ) );
}

void main()
{
    SETUP
    int pal = int( Palette + 0.5 );

    float y = Blur > 0.1 ? luma( blurR( uv, Blur ) ) : luma( s );
    // contrast around mid grey, grain, and a vertical tilt (warmer at the top); left unclamped,
    // the palettes clamp it
    float v = contrastF( y, Contrast ) + grain( 0.1 * Grain ) + ( uv.y - 0.5 ) * Gradient * 0.4;

    vec3 col;
    if( pal == 0 )
        col = HEATC_at( v );
    else if( pal == 1 ) // Thermal
        col = grad4( v, vec3( 0.0, 0.0, 0.25 ), vec3( 0.6, 0.0, 0.6 ), vec3( 1.0, 0.45, 0.0 ), vec3( 1.0, 1.0, 0.7 ) );
    else if( pal == 2 ) // Infra
        col = grad4( v, vec3( 0.0, 0.0, 0.0 ), vec3( 0.35, 0.0, 0.0 ), vec3( 1.0, 0.2, 0.1 ), vec3( 1.0, 0.95, 0.9 ) );
    else                // Night
        col = grad4( v, vec3( 0.0, 0.02, 0.05 ), vec3( 0.0, 0.2, 0.35 ), vec3( 0.2, 0.7, 0.8 ), vec3( 0.9, 1.0, 1.0 ) );

    fragColor = finish( col, a, uv );
}
)GLSL";
