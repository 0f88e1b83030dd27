// Development stand-in for the person network: the probability is a smoothstep of the crop's
// luminance, so that the keyer around it can be built and driven before the network exists.
#include "segmentation/person_network.h"

#include "gl/binding_guards.h"
#include "shaders/pass_shaders.h"
#include "shell/fullscreen_quad.h"
#include "shell/shader_program.h"

namespace segmentation {
namespace {

// uv runs over the mask and is mapped into the crop, so reversed crop edges mirror the picture.
// The bounds test is made in uv of the visible picture, before maxUV scales to the allocated
// texture; outside it the colour is black and the result 0. Luminance up to 0.4 gives 0, 0.5 gives
// 0.5 and 0.6 or more gives 1.
constexpr const char kStandInFS[] = R"GLSL(#version 410 core
uniform sampler2D source;
uniform vec4 crop;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
void main()
{
    vec2 p = mix( crop.xy, crop.zw, uv );
    bool inside = all( greaterThanEqual( p, vec2( 0.0 ) ) ) && all( lessThanEqual( p, vec2( 1.0 ) ) );
    vec3 c = inside ? texture( source, p * maxUV ).rgb : vec3( 0.0 );
    float y = dot( c, vec3( 0.299, 0.587, 0.114 ) );
    fragColor = vec4( smoothstep( 0.4, 0.6, y ), 0.0, 0.0, 1.0 );
}
)GLSL";

}  // namespace

// Both this file and person_network.cpp define PersonNetwork::Impl and the same members, so a
// binary can link only one of them.
struct PersonNetwork::Impl {
    NetworkModel model;
    ShaderProgram program;
    FullscreenQuad quad;
    GLuint framebuffer = 0;
};

PersonNetwork::PersonNetwork(NetworkModel model) : impl_(new Impl) {
    impl_->model = model;
}

PersonNetwork::~PersonNetwork() = default;

NetworkModel PersonNetwork::Model() const {
    return impl_->model;
}

int PersonNetwork::InputWidth() const {
    return 256;
}

int PersonNetwork::InputHeight() const {
    return impl_->model == NetworkModel::Square ? 256 : 144;
}

// Whatever step fails, DeInitGL clears the earlier ones, so Ready stays false and a later call
// starts afresh.
bool PersonNetwork::InitGL() {
    if (Ready())
        return true;
    if (!impl_->program.Compile(kQuadVS, "", kStandInFS) || !impl_->quad.Create()) {
        DeInitGL();
        return false;
    }
    glGenFramebuffers(1, &impl_->framebuffer);
    if (impl_->framebuffer == 0) {
        DeInitGL();
        return false;
    }
    return true;
}

// Also called on a partly built state by InitGL. Setting the name to 0 makes Ready false and a
// second call harmless.
void PersonNetwork::DeInitGL() {
    impl_->program.Release();
    impl_->quad.Release();
    if (impl_->framebuffer != 0)
        glDeleteFramebuffers(1, &impl_->framebuffer);
    impl_->framebuffer = 0;
}

// Derived from the resources themselves, so there is no separate flag to keep in step.
bool PersonNetwork::Ready() const {
    return impl_->framebuffer != 0 && impl_->program.IsReady() && impl_->quad.Exists();
}

bool PersonNetwork::Run(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask) {
    if (!Ready() || source.texture == 0 || outputMask == 0)
        return false;
    GLint viewport[4];
    // Saved because the draw below sets the viewport to the mask's size; it is put back on the
    // incomplete path as well.
    glGetIntegerv(GL_VIEWPORT, viewport);
    bool complete = false;
    {
        ffglex::ScopedFramebufferBinding framebuffer(impl_->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputMask, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // An incomplete mask skips the draw but still reaches the detach and the viewport restore,
        // and the caller gets false.
        if (complete) {
            ffglex::ScopedShaderBinding shader(impl_->program.Program());
            glViewport(0, 0, InputWidth(), InputHeight());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, source.texture);
            glUniform1i(impl_->program.UniformLocation("source"), 0);
            glUniform4f(impl_->program.UniformLocation("crop"), crop.u0, crop.v0, crop.u1, crop.v1);
            glUniform2f(impl_->program.UniformLocation("maxUV"), source.maxU, source.maxV);
            impl_->quad.Draw();
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // Detached after every attempt, so our framebuffer keeps no hold on a texture the caller
        // may delete or resize.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return complete;
}

}  // namespace segmentation
