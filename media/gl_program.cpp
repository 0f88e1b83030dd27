/*
 * Turns two GLSL texts into one linked program in the current GL context. The vertex stage is
 * compiled first, and the first stage that fails names itself through *error.
 */
#include "media/gl_program.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

namespace qvmedia {
namespace {

GLuint Compile(GLenum kind, const char* source, const std::string& label, std::string* error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    // The log is cut to 1023 characters, leaving the closing zero.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = label + " shader: " + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

FFGLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const std::string& label,
                      std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label, error);
    // The fragment stage is skipped once the vertex stage fails, so *error keeps the first
    // message.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, label, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only flags an attached shader for deletion, so both live on until the program itself is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        *error = label + " program does not link";
        return 0;
    }
    return program;
}

}  // namespace qvmedia
