#include "tools/live/live_view.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>

#include "tools/live/view_shaders.h"

namespace qvlive {
namespace {

GLuint Compile(GLenum kind, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("view shader: ") + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

ViewRect FitInside(const ViewRect& area, int pictureWidth, int pictureHeight) {
    if (area.width <= 0 || area.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {area.x, area.y, 0, 0};
    ViewRect r;
    if (static_cast<long>(area.width) * pictureHeight <= static_cast<long>(area.height) * pictureWidth) {
        r.width = area.width;
        r.height = std::max(1, static_cast<int>(static_cast<long>(area.width) * pictureHeight / pictureWidth));
    } else {
        r.height = area.height;
        r.width = std::max(1, static_cast<int>(static_cast<long>(area.height) * pictureWidth / pictureHeight));
    }
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

LiveView::~LiveView() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool LiveView::Create(std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kViewVertexShader, error);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kViewFragmentShader, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        *error = "view program does not link";
        return false;
    }
    rectLocation_ = glGetUniformLocation(program_, "uRect");
    checkerLocation_ = glGetUniformLocation(program_, "uChecker");
    outputLocation_ = glGetUniformLocation(program_, "uOutput");
    glGenVertexArrays(1, &vao_);
    return true;
}

void LiveView::Draw(FFGLuint texture, const ViewRect& rect, int windowWidth, int windowHeight, bool checker) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.11f, 0.11f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    if (rect.width <= 0 || rect.height <= 0) return;
    const float w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
    glUseProgram(program_);
    glUniform4f(rectLocation_, 2.0f * rect.x / w - 1.0f, 2.0f * rect.y / h - 1.0f, 2.0f * (rect.x + rect.width) / w - 1.0f,
                2.0f * (rect.y + rect.height) / h - 1.0f);
    glUniform1i(checkerLocation_, checker ? 1 : 0);
    glUniform1i(outputLocation_, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace qvlive
