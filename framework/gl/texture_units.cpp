/*
 * Binds input textures to units, points a program's samplers at them and records each unit, so
 * that destroying the set unbinds those units and leaves unit 0 active.
 */
#include "framework/gl/texture_units.h"

TextureUnitSet::~TextureUnitSet() {
    for (size_t i = 0; i < count_; ++i) {
        glActiveTexture(GL_TEXTURE0 + units_[i]);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

void TextureUnitSet::Bind(ShaderProgram& program, GLuint unit, GLuint texture, const char* sampler) {
    if (count_ == kMaxUnits)
        return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program.UniformLocation(sampler), static_cast<GLint>(unit));
    units_[count_++] = unit;
}
