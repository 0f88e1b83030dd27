// A stand-in keyer for the tools' tests, registered as its own plug-in: the input with a luma
// key in alpha. Its Output list ends in a "Check" view, as Quor Alpha's does, and its Level
// moves the key, so a test sees which view and which level drew a frame. Every view is a
// plain function of the pixel under it: no time, no history.
#include "framework/fx_base.h"
#include "platform/ffgl_registration.h"

namespace {

// The word bodyVel in this comment keeps the wrapper's generic inertia out of the main
// program, so what main writes reaches the host unchanged.
constexpr const char kTestKeyerGLSL[] = R"GLSL(
void main()
{
    vec4 c = srcPM( i_uv / maxUV );
    float luma = dot( c.rgb, vec3( 0.299, 0.587, 0.114 ) );
    float key = c.a * smoothstep( Level - 0.1, Level + 0.1, luma );
    int view = int( Output + 0.5 );
    if( view == 1 ) fragColor = vec4( vec3( key ), 1.0 );                                   // Matte
    else if( view == 2 ) fragColor = vec4( mix( vec3( 0.9, 0.1, 0.5 ), c.rgb, key ), 1.0 ); // Check
    else fragColor = c * key;                                                                // Cut Out
}
)GLSL";

class TestKeyerEffect : public FXBase {
public:
    TestKeyerEffect() {
        AddParam(ffglqs::ParamOption::Create("Output", {{"Cut Out", 0.0f}, {"Matte", 1.0f}, {"Check", 2.0f}}, 0));
        AddParam(ffglqs::ParamRange::Create("Level", 0.35f, {0.0f, 1.0f}));
        SetupEffect(kTestKeyerGLSL, 0, 0, 2);
    }
};

CFFGLPlugin* CreateTestKeyerEffect() {
    return new TestKeyerEffect();
}

const CFFGLPluginInfo g_registration(CreateTestKeyerEffect, "QFXK", "QuorFX Keyer", 2, 1, 1, 0, FF_EFFECT, "", "");

}  // namespace
