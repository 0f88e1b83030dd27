// Uniform locations of the debris programs, looked up once per linked program, and their
// samplers pointed at fixed units once: a debris frame then sets values by location only.
#pragma once

#include <array>
#include <cstddef>

#include "platform/gl.h"

// A program's sampler uniform and the unit it reads.
struct SamplerUnit {
    const char* sampler;
    GLuint unit;
};

// Locations of the uniforms named by Names (an array of N names), for one program.
template <size_t N>
class DebrisUniforms {
public:
    // Looks the names up and points the samplers at their units; the program must be linked.
    // Nothing happens while the program is the one resolved last.
    template <size_t S>
    void Resolve(GLuint program, const std::array<const char*, N>& names, const std::array<SamplerUnit, S>& samplers) {
        if (program == program_)
            return;
        program_ = program;
        for (size_t i = 0; i < N; ++i)
            at_[i] = glGetUniformLocation(program, names[i]);
        glUseProgram(program);
        for (const SamplerUnit& s : samplers)
            glUniform1i(glGetUniformLocation(program, s.sampler), static_cast<GLint>(s.unit));
        glUseProgram(0);
    }
    void Forget() { program_ = 0; }
    GLint operator[](size_t i) const { return at_[i]; }

private:
    GLuint program_ = 0;
    std::array<GLint, N> at_{};
};
