// One full-screen pass: program, target, viewport, input textures, uniforms, quad; the guards
// put the host's framebuffer, viewport, textures and program back afterwards.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "gl/binding_guards.h"
#include "gl/render_target.h"
#include "gl/texture_units.h"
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

// One program drawn into each of several targets in turn, a pass per target: the program and
// the inputs stay bound from one draw to the next, only the framebuffer and viewport change
// (a driver then revalidates little between them). setUniforms(program) runs once with the
// program current and the inputs bound, eachTarget(program, index) before each draw. The
// viewport is hostViewport again afterwards. The inputs are bound through textures: a caller
// running several passes in a row gives them one set, so a texture that stays on its unit is
// bound once and every unit is unbound once, when the set ends.
template <typename SetUniforms, typename EachTarget>
void RunPassIntoEach(TextureUnitSet& textures, ShaderProgram& program, const RenderTarget* const* targets,
                     size_t targetCount, const FullscreenQuad& quad, const Viewport& hostViewport,
                     const PassInput* inputs, size_t inputCount, SetUniforms&& setUniforms, EachTarget&& eachTarget) {
    if (targetCount == 0)
        return;
    {
        ffglex::ScopedFramebufferBinding framebuffer(targets[0]->framebuffer);
        ffglex::ScopedShaderBinding shader(program.Program());
        for (size_t i = 0; i < inputCount; ++i)
            textures.Bind(program, inputs[i].unit, inputs[i].texture, inputs[i].sampler);
        setUniforms(program);
        for (size_t t = 0; t < targetCount; ++t) {
            if (t > 0)
                glBindFramebuffer(GL_FRAMEBUFFER, targets[t]->framebuffer);
            glViewport(0, 0, targets[t]->width, targets[t]->height);
            eachTarget(program, t);
            quad.Draw();
        }
    }
    hostViewport.Apply();
}

// The same with the pass's own set: every input unit is unbound when the pass ends.
template <typename SetUniforms, typename EachTarget>
void RunPassIntoEach(ShaderProgram& program, const RenderTarget* const* targets, size_t targetCount,
                     const FullscreenQuad& quad, const Viewport& hostViewport, const PassInput* inputs,
                     size_t inputCount, SetUniforms&& setUniforms, EachTarget&& eachTarget) {
    TextureUnitSet textures;
    RunPassIntoEach(textures, program, targets, targetCount, quad, hostViewport, inputs, inputCount,
                    std::forward<SetUniforms>(setUniforms), std::forward<EachTarget>(eachTarget));
}

template <typename SetUniforms, typename EachTarget>
void RunPassIntoEach(ShaderProgram& program, std::initializer_list<const RenderTarget*> targets,
                     const FullscreenQuad& quad, const Viewport& hostViewport, std::initializer_list<PassInput> inputs,
                     SetUniforms&& setUniforms, EachTarget&& eachTarget) {
    RunPassIntoEach(program, targets.begin(), targets.size(), quad, hostViewport, inputs.begin(), inputs.size(),
                    std::forward<SetUniforms>(setUniforms), std::forward<EachTarget>(eachTarget));
}

template <typename SetUniforms, typename EachTarget>
void RunPassIntoEach(TextureUnitSet& textures, ShaderProgram& program, std::initializer_list<const RenderTarget*> targets,
                     const FullscreenQuad& quad, const Viewport& hostViewport, std::initializer_list<PassInput> inputs,
                     SetUniforms&& setUniforms, EachTarget&& eachTarget) {
    RunPassIntoEach(textures, program, targets.begin(), targets.size(), quad, hostViewport, inputs.begin(),
                    inputs.size(), std::forward<SetUniforms>(setUniforms), std::forward<EachTarget>(eachTarget));
}

// Draws into target at (0, 0, target size); the viewport is hostViewport again afterwards.
// setUniforms(program) runs with the program current and the inputs bound.
template <typename SetUniforms>
void RunPass(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad,
             const Viewport& hostViewport, const PassInput* inputs, size_t inputCount, SetUniforms&& setUniforms) {
    const RenderTarget* const targets[] = {&target};
    RunPassIntoEach(program, targets, 1, quad, hostViewport, inputs, inputCount,
                    std::forward<SetUniforms>(setUniforms), [](ShaderProgram&, size_t) {});
}

template <typename SetUniforms>
void RunPass(TextureUnitSet& textures, ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad,
             const Viewport& hostViewport, std::initializer_list<PassInput> inputs, SetUniforms&& setUniforms) {
    const RenderTarget* const targets[] = {&target};
    RunPassIntoEach(textures, program, targets, 1, quad, hostViewport, inputs.begin(), inputs.size(),
                    std::forward<SetUniforms>(setUniforms), [](ShaderProgram&, size_t) {});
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
