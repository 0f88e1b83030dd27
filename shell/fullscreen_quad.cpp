/*
 * Owns a vertex array and buffer holding two triangles that cover clip space, with uv 0..1 from
 * the bottom left. Create must succeed before either draw call has an effect; until then, and
 * after Release, drawing does nothing. The draws leave no vertex array bound, and the shader
 * program is the caller's to bind.
 */
#include "shell/fullscreen_quad.h"

namespace {

// u, v, x, y, z per vertex.
constexpr GLfloat kVertices[6 * 5] = {
    0.0f, 1.0f, -1.0f, 1.0f,  0.0f,  //
    1.0f, 1.0f, 1.0f,  1.0f,  0.0f,  //
    0.0f, 0.0f, -1.0f, -1.0f, 0.0f,  //
    0.0f, 0.0f, -1.0f, -1.0f, 0.0f,  //
    1.0f, 1.0f, 1.0f,  1.0f,  0.0f,  //
    1.0f, 0.0f, 1.0f,  -1.0f, 0.0f,  //
};
static_assert(sizeof(kVertices) == 120, "six vertices of five floats");

constexpr GLsizei kStride = 5 * sizeof(GLfloat);

}  // namespace

// Overwrites both names, so an existing quad has to be released first. If either name is missing,
// Release frees the other.
bool FullscreenQuad::Create() {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    if (vertexArray_ == 0 || vertexBuffer_ == 0) {
        Release();
        return false;
    }
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Position follows the two uv floats, hence the 8-byte offset; GL fills the missing w with 1.
    // The pointer calls record the buffer in the vertex array, so unbinding it afterwards is
    // harmless.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void FullscreenQuad::Release() {
    if (vertexBuffer_ != 0)
        glDeleteBuffers(1, &vertexBuffer_);
    if (vertexArray_ != 0)
        glDeleteVertexArrays(1, &vertexArray_);
    vertexBuffer_ = 0;
    vertexArray_ = 0;
}

void FullscreenQuad::Draw() const {
    if (!Exists())
        return;
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void FullscreenQuad::DrawIndirect(GLuint buffer, GLintptr offset) const {
    if (!Exists() || buffer == 0)
        return;
    // The indirect binding is not part of the vertex array, so the earlier one is read here and
    // put back after the draw.
    GLint saved = 0;
    glGetIntegerv(GL_DRAW_INDIRECT_BUFFER_BINDING, &saved);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    glBindVertexArray(vertexArray_);
    glDrawArraysIndirect(GL_TRIANGLES, reinterpret_cast<const void*>(offset));
    glBindVertexArray(0);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, static_cast<GLuint>(saved));
}
