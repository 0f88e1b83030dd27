// Textures bound on numbered units for one draw (or several in a row); every unit is unbound
// again when the set ends and unit 0 is left active. A unit asked for the texture it holds
// already is not bound again.
#pragma once

#include <array>

#include "platform/gl.h"
#include "shell/shader_program.h"

// The framework's own texture units of the main pass that no effect is promised (effects may bind
// theirs on 2, 7, 13 and 14 in BindExtras). The reach tiles serve only frames below 4 million
// pixels and the low-passed inertia field only larger ones, so the two share a unit.
constexpr GLuint kInertiaFieldUnit = 15;
constexpr GLuint kInertiaReachUnit = 15;
// The displacement alone, for the inertia taps: beyond the sixteen units every driver has, so it
// is bound only where the driver offers a seventeenth (InertiaTapsUnitAvailable); the taps read
// the physics field otherwise.
constexpr GLuint kInertiaTapsUnit = 16;
bool InertiaTapsUnitAvailable();

class TextureUnitSet {
public:
    TextureUnitSet() = default;
    ~TextureUnitSet();
    TextureUnitSet(const TextureUnitSet&) = delete;
    TextureUnitSet& operator=(const TextureUnitSet&) = delete;

    // Binds texture as GL_TEXTURE_2D on unit and points the sampler uniform (if the program
    // has it) at that unit. The program must be current. A null sampler: the program's
    // sampler already reads that unit.
    void Bind(ShaderProgram& program, GLuint unit, GLuint texture, const char* sampler);

private:
    static constexpr size_t kMaxUnits = 16;
    std::array<GLuint, kMaxUnits> units_{};
    std::array<GLuint, kMaxUnits> textures_{};
    size_t count_ = 0;
};
