#include "gl/texture_units.h"

bool InertiaTapsUnitAvailable() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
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
    // A unit bound again (a second program of the same draw) is recorded, and unbound, once.
    bool recorded = false;
    for (size_t i = 0; i < count_; ++i)
        recorded |= units_[i] == unit;
    if (!recorded) {
        if (count_ == kMaxUnits)
            return;
        units_[count_++] = unit;
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (sampler != nullptr)
        glUniform1i(program.UniformLocation(sampler), static_cast<GLint>(unit));
}
