// Uniform locations of the debris programs, looked up once per linked program, and their
// samplers pointed at fixed units once: a debris frame then sets values by location only, and
// only those that differ from what the program holds (most stay the same from frame to frame,
// and each call costs the driver's front end more than the comparison). What the program holds
// is recorded with the program (SentUniformValues), as instances in one context share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gl.h"
#include "shell/shader_program.h"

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
    void Resolve(const ShaderProgram& shaderProgram, const std::array<const char*, N>& names,
                 const std::array<SamplerUnit, S>& samplers) {
        const GLuint program = shaderProgram.Program();
        if (program == program_)
            return;
        program_ = program;
        sent_ = shaderProgram.SentValues();
        for (size_t i = 0; i < N; ++i)
            at_[i] = glGetUniformLocation(program, names[i]);
        glUseProgram(program);
        for (const SamplerUnit& s : samplers)
            glUniform1i(glGetUniformLocation(program, s.sampler), static_cast<GLint>(s.unit));
        glUseProgram(0);
    }
    void Forget() {
        program_ = 0;
        sent_ = nullptr;
    }
    GLint operator[](size_t i) const { return at_[i]; }

    // Set uniform i of the program (current) to the value, unless it holds that value already
    // (compared bit for bit, whichever instance sent it) or the program has no such uniform.
    void Set(size_t i, float x) {
        if (Changed(i, Bits(x), 0))
            glUniform1f(at_[i], x);
    }
    void Set(size_t i, float x, float y) {
        if (Changed(i, Bits(x), Bits(y)))
            glUniform2f(at_[i], x, y);
    }
    void Set(size_t i, int x) {
        if (Changed(i, static_cast<uint32_t>(x), 0))
            glUniform1i(at_[i], x);
    }

private:
    static uint32_t Bits(float x) {
        uint32_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
    bool Changed(size_t i, uint32_t x, uint32_t y) {
        if (at_[i] < 0)
            return false;
        return sent_ == nullptr || sent_->NeedsSending(at_[i], x, y);
    }

    GLuint program_ = 0;
    SentUniformValues* sent_ = nullptr;
    std::array<GLint, N> at_{};
};
