/*
 * Records which texture units a draw has used, so that Bind can skip repeated work and the
 * destructor can unbind them; the GL context must still be current then.
 */
#include "gl/texture_units.h"

bool InertiaTapsUnitAvailable() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // Units count from 0, so unit 16 needs at least 17 of them.
    return units > static_cast<GLint>(kInertiaTapsUnit);
}

TextureUnitSet::~TextureUnitSet() {
    for (size_t i = 0; i < count_; ++i) {
        glActiveTexture(GL_TEXTURE0 + units_[i]);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

void TextureUnitSet::Bind(ShaderProgram& program, GLuint unit, GLuint texture, const char* sampler) {
    // A unit bound again (a second program of the same draw, the next pass) is recorded, and
    // unbound, once.
    size_t slot = 0;
    while (slot < count_ && units_[slot] != unit)
        ++slot;
    // Compared with the set's own record, not with GL's state.
    const bool held = slot < count_ && textures_[slot] == texture;
    if (slot == count_) {
        if (count_ == kMaxUnits)
            return;
        units_[count_++] = unit;
    }
    if (!held) {
        textures_[slot] = texture;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Set even when the texture was held, since another program has its own sampler value.
    if (sampler != nullptr)
        glUniform1i(program.UniformLocation(sampler), static_cast<GLint>(unit));
}
