/*
 * Draws two full-screen passes that serve as yardsticks for the plug-in's frame time: a bare
 * texture copy and a single-pass thermal look. Create has to succeed first, with a GL context
 * current; Copy and Thermal then share Draw, which sets the program, texture and uniforms and
 * draws the quad. The output goes to whatever framebuffer is bound, so the caller binds it and
 * sets a viewport matching the width and height passed in.
 */
#include "bench/reference_passes.h"

#include "gl/binding_guards.h"
#include "gl/texture_units.h"
#include "shaders/pass_shaders.h"

namespace qvbench {
namespace {

// One texture fetch per pixel, same sampling path as the effect's source reads.
constexpr const char kBenchCopyFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 resolution;
out vec4 fragColor;
void main()
{
    fragColor = texture( inputTexture, gl_FragCoord.xy / resolution * maxUV );
}
)GLSL";

// The thermal look in one pass at the default values (Blur 3, Contrast 0.5, Grain 0.2,
// Gradient 0.4, "Crowd Heat", Mix 1, no relief): 17 source reads.
constexpr const char kBenchThermalFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 resolution;
uniform float time;
uniform float Blur;
uniform float Contrast;
uniform float Grain;
uniform float Gradient;
out vec4 fragColor;

const vec3 HEATC[16] = vec3[16](
    vec3( 0.037, 0.001, 0.037 ), vec3( 0.084, 0.001, 0.078 ), vec3( 0.110, 0.001, 0.094 ),
    vec3( 0.125, 0.003, 0.103 ), vec3( 0.063, 0.055, 0.083 ), vec3( 0.051, 0.063, 0.078 ),
    vec3( 0.051, 0.063, 0.078 ), vec3( 0.079, 0.047, 0.090 ), vec3( 0.218, 0.009, 0.117 ),
    vec3( 0.359, 0.002, 0.097 ), vec3( 0.391, 0.002, 0.100 ), vec3( 0.459, 0.003, 0.112 ),
    vec3( 0.515, 0.005, 0.131 ), vec3( 0.619, 0.027, 0.136 ), vec3( 0.725, 0.100, 0.116 ),
    vec3( 0.867, 0.380, 0.176 ) );

vec4 srcPM( vec2 p ) { return texture( inputTexture, clamp( p, 0.0, 1.0 ) * maxUV ); }
vec3 straight( vec4 c ) { return c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 ); }
float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

float hash21( vec2 p )
{
    vec3 q = fract( p.xyx * 0.1031 );
    q = q + dot( q, q.yzx + 33.33 );
    return fract( ( q.x + q.y ) * q.z );
}

// centre (weight 2) plus eight directions at r (weight 1) and r/2 (weight 1.5): total 22
vec3 blurR( vec2 uv, float r, vec3 centre )
{
    vec3 c = centre * 2.0;
    float w = 2.0;
    for( int i = 0; i < 8; i++ )
    {
        float an = float( i ) * 0.785398 + 0.39;
        vec2 d = vec2( cos( an ), sin( an ) ) / resolution;
        c += straight( srcPM( uv + d * r ) ) + straight( srcPM( uv + d * r * 0.5 ) ) * 1.5;
        w += 2.5;
    }
    return c / w;
}

vec3 HEATC_at( float x )
{
    x = clamp( x, 0.0, 1.0 ) * 15.0;
    int i = int( min( floor( x ), 14.0 ) );
    return mix( HEATC[i], HEATC[i + 1], x - float( i ) );
}

void main()
{
    vec2 uv = gl_FragCoord.xy / resolution;
    vec4 s4 = srcPM( uv );
    float a = s4.a;
    float y = luma( blurR( uv, Blur, straight( s4 ) ) );
    float v = clamp( ( y - 0.5 ) * ( 1.0 + 2.0 * Contrast ) + 0.5, 0.0, 1.0 )
            + ( hash21( gl_FragCoord.xy + fract( time * 13.7 ) * 97.0 ) - 0.5 ) * 0.1 * Grain
            + ( uv.y - 0.5 ) * Gradient * 0.4;
    vec3 col = clamp( HEATC_at( v ), 0.0, 1.0 );
    fragColor = clamp( vec4( col * a, a ), 0.0, 1.0 );
}
)GLSL";

}  // namespace

// The GL context must still be current here, since GL objects are released.
ReferencePasses::~ReferencePasses() {
    copy_.Release();
    thermal_.Release();
    quad_.Release();
}

// Stops at the first shader that fails to build, and makes the quad once both programs exist. The
// error pointer must not be null.
bool ReferencePasses::Create(std::string* error) {
    if (!copy_.Compile(kQuadVS, "", kBenchCopyFS) || !thermal_.Compile(kQuadVS, "", kBenchThermalFS)) {
        *error = "a reference shader does not build (the compiler log is on standard output)";
        return false;
    }
    return quad_.Create();
}

// The copy shader has no time uniform, so the 0 passed here has no effect on the picture.
void ReferencePasses::Copy(const qvhost::InputTexture& input, int width, int height) {
    Draw(copy_, input, width, height, 0.0f);
}

void ReferencePasses::Thermal(const qvhost::InputTexture& input, int width, int height, float time) {
    Draw(thermal_, input, width, height, time);
}

void ReferencePasses::Draw(ShaderProgram& program, const qvhost::InputTexture& input, int width, int height,
                           float time) {
    // glUniform calls act on the program in use, so this binding has to come before them and last
    // until the quad is drawn.
    ffglex::ScopedShaderBinding shader(program.Program());
    TextureUnitSet textures;
    textures.Bind(program, 0, input.Name(), "inputTexture");
    // The picture may fill just part of a larger texture: 1920 of 2048 texels gives 0.9375, and
    // equal sizes give 1. The casts come before the division because integer division would give
    // 0.
    glUniform2f(program.UniformLocation("maxUV"),
                static_cast<float>(input.Width()) / static_cast<float>(input.HardwareWidth()),
                static_cast<float>(input.Height()) / static_cast<float>(input.HardwareHeight()));
    // Scales gl_FragCoord to 0..1 and turns the blur radius into pixels, so Blur 3 samples at 3
    // and 1.5 pixels from the centre.
    glUniform2f(program.UniformLocation("resolution"), static_cast<float>(width), static_cast<float>(height));
    glUniform1f(program.UniformLocation("time"), time);
    // The copy shader lacks this uniform and those below; GL ignores a set to location -1, which
    // lets both passes share this code.
    glUniform1f(program.UniformLocation("Blur"), 3.0f);
    // Gives a slope of 1 + 2 * 0.5 = 2 around mid-grey, so a luma of 0.6 becomes 0.7.
    glUniform1f(program.UniformLocation("Contrast"), 0.5f);
    // Grain adds at most 0.01 either way.
    glUniform1f(program.UniformLocation("Grain"), 0.2f);
    // The gradient adds from -0.08 at the bottom to +0.08 at the top; the palette lookup clamps
    // the sum.
    glUniform1f(program.UniformLocation("Gradient"), 0.4f);
    quad_.Draw();
}

}  // namespace qvbench
