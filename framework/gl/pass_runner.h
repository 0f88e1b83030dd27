// One full-screen pass: program, target, viewport, input textures, uniforms, quad; the guards
// put the host's framebuffer, viewport, textures and program back afterwards.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "framework/gl/binding_guards.h"
#include "framework/gl/render_target.h"
#include "framework/gl/texture_units.h"
#include "shell/fullscreen_quad.h"
#include "shell/shader_program.h"

struct PassInput {
    GLuint unit;
    GLuint texture;
    const char* sampler;
};

struct Viewport {
    GLint x = 0;
    GLint y = 0;
    GLint width = 0;
    GLint height = 0;
    void Apply() const { glViewport(x, y, width, height); }
};

// Draws into target at (0, 0, target size); the viewport is hostViewport again afterwards.
// setUniforms(program) runs with the program current and the inputs bound.
template <typename SetUniforms>
void RunPass(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad,
             const Viewport& hostViewport, const PassInput* inputs, size_t inputCount, SetUniforms&& setUniforms) {
    {
        ffglex::ScopedFramebufferBinding framebuffer(target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        ffglex::ScopedShaderBinding shader(program.Program());
        TextureUnitSet textures;
        for (size_t i = 0; i < inputCount; ++i)
            textures.Bind(program, inputs[i].unit, inputs[i].texture, inputs[i].sampler);
        setUniforms(program);
        quad.Draw();
    }
    hostViewport.Apply();
}

template <typename SetUniforms>
void RunPass(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad,
             const Viewport& hostViewport, std::initializer_list<PassInput> inputs, SetUniforms&& setUniforms) {
    RunPass(program, target, quad, hostViewport, inputs.begin(), inputs.size(),
            std::forward<SetUniforms>(setUniforms));
}

// Clears a target (to transparent black unless told otherwise); the viewport is hostViewport
// again afterwards.
struct ClearColour {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
void ClearTarget(const RenderTarget& target, const Viewport& hostViewport, ClearColour colour = {});

// Clears the colour buffer of the bound draw framebuffer within the viewport; the host's
// clear colour is put back afterwards.
void ClearBoundFramebuffer(ClearColour colour = {});
