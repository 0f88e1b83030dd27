// The framework's own main functions, appended after an effect's text. The effect's main is renamed
// (fxMainQuor in the main program, fxUnusedMainQuor in the pre and state programs) so these take over.
#pragma once

// Main program: lets the effect lag behind the body, then adds Studio 3D, the motion reveal and the
// brand overlay around the effect's own main. The switches come from the define block in front.
inline constexpr const char kWrapperMainGLSL[] = R"GLSL(
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;   // stays undisplaced, for screen-fixed overlays

#if FX_GENERIC_INERTIA
    if( Inertia > 0.0 )
    {
        vec2 Dm;
        if( fxInertiaPre > 0.5 )
        {
            // Big outputs: the displacement was low-passed once for the whole frame.
            Dm = texture( inertiaField, clamp( uv0, vec2( 0.0 ), vec2( 1.0 ) ) ).rg;
        }
        else
        {
            // Nine taps on a golden-angle spiral hide the blockiness of the low-resolution field.
            // Where the reach tiles see no displacement the fade below would pass, the taps would
            // give exactly 0, so the loop takes none. The count is data, not a constant: a renderer
            // that runs both sides of every branch still leaves a loop early once no pixel of its
            // block wants another round.
            int taps = 9;
            if( fxInertiaReach > 0.5 )
            {
                ivec2 tile = min( ivec2( clamp( uv0, 0.0, 1.0 ) / fieldTexel ) / 8, textureSize( inertiaReach, 0 ) - 1 );
                taps = int( texelFetch( inertiaReach, tile, 0 ).r * 9.0 + 0.5 );  // 0 or 9, a count the compiler cannot foresee
            }
            vec2 sum = vec2( 0.0 );
            float wsum = 0.0;
            for( int k = 0; k < taps; k++ )
            {
                float an = 2.39996 * float( k );
                float rr = ( k == 0 ) ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
                vec2 o = vec2( cos( an ) * rr * resolution.y / resolution.x, sin( an ) * rr );
                float w = ( k == 0 ) ? 2.0 : 1.0;
                // The same displacement from a two-channel copy where one is bound: half the
                // filtering work of the four-channel physics field on a software renderer.
                sum += w * ( fxInertiaTaps > 0.5 ? texture( inertiaTaps, clamp( uv0 + o, 0.0, 1.0 ) ).rg
                                                 : inertiaD( uv0 + o ) );
                wsum += w;
            }
            Dm = taps > 0 ? sum / wsum : vec2( 0.0 );
        }

        // Limit the lag, and fade out tiny displacements so a still body does not shimmer.
        float dl = length( Dm );
        if( dl > 0.02 )
            Dm *= 0.02 / dl;
        Dm *= smoothstep( 0.0015, 0.005, dl );

        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif

    fxMainQuor();

#if FX_MAKE_3D
    if( Studio_3D > 0.001 )
        fragColor = make3DPM( fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7 );
#endif

#if FX_MOTION_REVEAL
    if( Motion_Mode > 0.5 && Motion > 0.001 )
    {
        float mv = smoothstep( 0.02, 0.5, texture( revealField, i_uv ).r );
        fragColor = mix( srcPM( uv0 ), fragColor, mix( 1.0, mv, Motion ) );
    }
#endif

#if FX_BRAND
    fragColor = brandScreen( fragColor, uv0 );
#endif

    // Studio 3D's light, rim and shadow and the source under the reveal leave 0..1; this is the
    // picture every kind of frame hands over (directly, through the blit or under the debris).
    fragColor = fxHandOver( fragColor );
}
)GLSL";

// Pre program: the effect's fxPre, drawn into the smaller pre target.
inline constexpr const char kPreMainGLSL[] = R"GLSL(
void main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }
)GLSL";

// State program: the effect's fxState, the memory carried from frame to frame; never negative.
inline constexpr const char kStateMainGLSL[] = R"GLSL(
void main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }
)GLSL";
