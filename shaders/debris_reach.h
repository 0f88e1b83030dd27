// Where a debris piece can show: its projection by the camera, its reach circle, and a tighter
// circle outside which its coverage is certainly too small to be drawn (the draw pass drops a
// piece there anyway). Shared by the bin pass and the draw pass, so both cull alike. The
// including shader declares the uniforms aspect, lastDt, mStretch, mExpand, mFlutA, mFlutW,
// mQuant and mShape.
#pragma once

// Supplies GLSL functions that project a piece and bound the circle in which it can show.
// projectPiece comes first, and its PieceView feeds visibleReach, which tightens the generous
// radius ext and never exceeds it. The text has no version line and reads uniforms by name, so it
// has to be inserted after their declarations. The bounds repeat constants of the draw shader's
// shapes, fades and blur; a shape made larger there needs a larger bound here, or its rim is cut
// off.
inline constexpr const char kDebrisReachGLSL[] = R"GLSL(
const float DCAM = 2.0;  // camera distance from the performer's plane

struct PieceView
{
    float persp;  // nearer pieces are bigger and further from the centre
    vec2 cp;      // projected centre, aspect space
    vec2 vP;      // projected velocity
    float spd;
    float sz0;    // projected half-size
    float ext;    // reach circle around cp
};

PieceView projectPiece( vec4 r0, float size, float z )
{
    PieceView v;
    vec2 M = vec2( aspect * 0.5, 0.5 );
    v.persp = DCAM / max( DCAM + z, 0.35 );
    v.cp = M + ( vec2( r0.x * aspect, r0.y ) - M ) * v.persp;
    v.vP = vec2( r0.z * aspect, r0.w ) * v.persp;
    v.spd = length( v.vP );
    v.sz0 = size * v.persp;
    v.ext = v.sz0 * ( 1.0 + mStretch * v.spd * 8.0 ) * ( 1.0 + mExpand ) * 1.7 + 0.2 * mFlutA + v.spd * lastDt * 1.5;
    return v;
}

// Radius around cp beyond which the piece's final coverage stays at or below 0.001, bounded
// from above term by term (every factor of the coverage is at most 1): the shape's own extent
// in piece units, the melting blob of the end of life, then blur and flutter, which move a
// pixel at most that far. Never more than ext; ext itself for the stretched droplet and spark.
float visibleReach( PieceView v, float life, float z )
{
    if ( mShape == 3 || mShape == 6 )
        return v.ext;
    float endB = 1.0 - smoothstep( 0.0, 0.5, life );
    float grow = 1.0 + mExpand * ( 1.0 - life );
    float sz = max( v.sz0 * grow * ( 1.0 + 0.35 * endB ), 1e-6 );
    float blurLen = v.spd * lastDt * 0.5 / max( sz, 1e-4 );
    float dof = clamp( 0.35 * abs( z ), 0.0, 0.6 );
    float fade = smoothstep( 0.0, 0.3, life ) / ( 1.0 + 0.3 * blurLen ) * ( 1.0 - 0.35 * dof ) * ( 1.0 - 0.85 * endB );

    // Shape and blob each get half of the 0.001 threshold: if their sum exceeds it, one of
    // them exceeds its half.
    const float kHalf = 0.0005;
    float blob = fade * 0.35 * 0.85 * endB;
    float r = blob > kHalf ? sqrt( log( blob / kHalf ) / 1.6 ) : 0.0;
    float shape = 0.0;
    if ( mShape == 4 )
    {
        // Three lobes, the furthest 0.45 from the centre, the widest exp(-2.2 d^2), thinned by growth.
        float a = fade * 0.736 / ( grow * grow );
        shape = a > kHalf ? 0.45 + sqrt( log( a / kHalf ) / 2.2 ) : 0.0;
    }
    else if ( mShape == 5 )
    {
        // Point and star cross below 2 exp(-1.5 r^2), plus the halo 0.18 / (1 + 10 r^2).
        float point = 2.0 * fade > 0.5 * kHalf ? sqrt( log( 2.0 * fade / ( 0.5 * kHalf ) ) / 1.5 ) : 0.0;
        float halo = 0.18 * fade > 0.5 * kHalf ? sqrt( ( 0.18 * fade / ( 0.5 * kHalf ) - 1.0 ) / 10.0 ) : 0.0;
        shape = max( point, halo );
    }
    else if ( fade > kHalf )
        shape = mShape == 0 ? 0.94 : ( mShape == 1 ? 0.82 : ( mShape == 2 ? 1.09 : ( mShape == 7 ? 1.0 : 0.99 ) ) );
    if ( mShape == 4 && r + shape > 0.0 )
    {
        // Three lobes of one cloud are never all at their peak at one distance: bounded each
        // at its own offset (0, 0.45, 0.4) and falloff, with the blob, their sum falls with the
        // distance, so the distance where it drops below the threshold (less 5 % for the
        // rounding of the draw's exponentials) is found by halving, within the bound above.
        float lobes = fade * 0.32 / ( grow * grow );
        float lo = 0.0;
        float hi = max( r, shape );
        for ( int k = 0; k < 16; ++k )
        {
            float d = 0.5 * ( lo + hi );
            float d1 = max( d - 0.45, 0.0 );
            float d2 = max( d - 0.4, 0.0 );
            float cover = lobes * ( exp( -2.2 * d * d ) + 0.7 * exp( -3.0 * d1 * d1 ) + 0.6 * exp( -3.5 * d2 * d2 ) )
                        + blob * exp( -1.6 * d * d );
            if ( cover > 0.00095 )
                lo = d;
            else
                hi = d;
        }
        r = hi;
        shape = 0.0;
    }
    r = max( r, shape ) * 1.01 + 1e-3;

    float reach = mQuant > 0.5 ? r * sz + 0.7072 * max( sz, 0.004 )
                               : r * sz * ( 1.0 + blurLen ) + mFlutA / max( mFlutW, 1e-3 ) * v.persp;
    return min( v.ext, reach * 1.001 + 1e-5 );
}
)GLSL";
