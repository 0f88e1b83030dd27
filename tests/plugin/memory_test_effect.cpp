// A small effect that opts in to the echo history, the pre-pass and the state passes and
// shows what its main pass receives as exact bytes, registered as its own plug-in. Built
// twice: with a Delay parameter (QuorFX Memory) and without (QuorFX Memory ND).
#include "framework/fx_base.h"
#include "platform/ffgl_registration.h"
#include "platform/os.h"
#include "tests/plugin/memory_effect_hooks.h"

#ifndef QV_MEMORY_EFFECT_WITH_DELAY
#error "QV_MEMORY_EFFECT_WITH_DELAY must be 0 or 1"
#endif

namespace {

// The word bodyVel in this comment keeps the wrapper's generic inertia out of the main
// program, so what main writes reaches the host unchanged.
constexpr const char kMemoryEffectGLSL[] = R"GLSL(
// Four bytes carry one 32-bit value exactly through an RGBA8 framebuffer.
vec4 showUint( uint v )
{
    return vec4( float( v >> 24u ), float( ( v >> 16u ) & 255u ), float( ( v >> 8u ) & 255u ), float( v & 255u ) ) / 255.0;
}
vec4 showFloat( float x ) { return showUint( floatBitsToUint( x ) ); }
vec4 showSize( ivec2 s ) { return showUint( uint( s.x ) * 65536u + uint( s.y ) ); }

vec4 fxPre( vec2 p )
{
    return srcPM( p );
}

vec4 fxState( vec2 p )
{
    vec4 previous = stateCell( p );
    float order = mod( previous.r * 4.0 + float( stateIter + 1 ), 64.0 );
    return vec4( order, previous.g + 1.0, preCell( p ).r, stateDt );
}

void main()
{
    vec2 uv = i_uv / maxUV;
    int show = int( Show + 0.5 );
    vec4 c = srcPM( uv );
    if( show == 1 ) c = showSize( textureSize( echoTex0, 0 ) );
    else if( show == 2 ) c = showSize( textureSize( preTex, 0 ) );
    else if( show == 3 ) c = showSize( textureSize( stateTex, 0 ) );
    else if( show >= 4 && show <= 7 ) c = echoAt( show - 4, uv );
    else if( show >= 8 && show <= 11 ) c = showFloat( echoAge[ show - 8 ] );
    else if( show == 12 ) c = showUint( uint( echoCount ) );
    else if( show == 13 ) c = showFloat( stateDt );
    else if( show >= 14 && show <= 17 ) c = showFloat( stateCell( uv )[ show - 14 ] );
    else if( show == 18 ) c = preCell( uv );
    else if( show == 19 ) c = showFloat( stateTexel.x );
    else if( show == 20 ) c = showFloat( preTexel.x );
    else if( show == 21 ) c = showFloat( time );
    else if( show == 22 ) c = showFloat( deltaTime );
    else if( show == 23 ) c = showFloat( fxGrainPhase );
    fragColor = c;
}
)GLSL";

QvMemoryEffectConfig& Config() {
    static QvMemoryEffectConfig config;
    return config;
}

class MemoryTestEffect : public FXBase {
public:
    MemoryTestEffect() {
        const QvMemoryEffectConfig& c = Config();
        AddParam(ffglqs::ParamRange::Create("Show", 0.0f, {0.0f, 32.0f}));
#if QV_MEMORY_EFFECT_WITH_DELAY
        AddParam(ffglqs::ParamRange::Create("Delay", 0.1f, {0.0f, 2.0f}));
#endif
        if (c.historyFrames > 0)
            EnableHistory(c.historyFrames, c.echoScale, c.echoDelay);
        if (c.pre)
            EnablePre(c.preScale, c.preMaxPixels, c.preFixedWidth, c.preFixedHeight);
        if (c.state)
            EnableState(c.stateScale, c.stateIterations);
        SetupEffect(kMemoryEffectGLSL, 0, 0, 2);
    }
};

CFFGLPlugin* CreateMemoryTestEffect() {
    return new MemoryTestEffect();
}

#if QV_MEMORY_EFFECT_WITH_DELAY
const CFFGLPluginInfo g_registration(CreateMemoryTestEffect, "QFXM", "QuorFX Memory", 2, 1, 1, 0, FF_EFFECT, "", "");
#else
const CFFGLPluginInfo g_registration(CreateMemoryTestEffect, "QFXN", "QuorFX Memory ND", 2, 1, 1, 0, FF_EFFECT, "", "");
#endif

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void QvMemoryEffectConfigure(const QvMemoryEffectConfig* config) {
    Config() = config ? *config : QvMemoryEffectConfig{};
}

__attribute__((visibility("default"))) void QvMemoryEffectOverrideClock(QvClockSource source) {
    platform::OverrideMonotonicClock(source);
}
}
