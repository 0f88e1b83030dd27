#include "media/layer_over.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include "media/layer_over_shaders.h"

namespace qvmedia {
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
    *error = std::string("layer shader: ") + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

bool LayerOver::Create(std::string* error) {
    Destroy();
    const GLuint vs = Compile(GL_VERTEX_SHADER, kLayerVertexShader, error);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kLayerFragmentShader, error) : 0;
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
        Destroy();
        *error = "the layer program does not link";
        return false;
    }
    visibleLocation_ = glGetUniformLocation(program_, "uVisible");
    layerLocation_ = glGetUniformLocation(program_, "uLayer");
    glGenVertexArrays(1, &vao_);
    return true;
}

void LayerOver::Draw(const FFGLTextureStruct& bottom, const FFGLTextureStruct& top, const HostFramebuffer& target) const {
    if (!Valid()) return;
    auto share = [](FFUInt32 visible, FFUInt32 allocated) {
        return allocated > 0 ? static_cast<float>(visible) / static_cast<float>(allocated) : 1.0f;
    };
    target.BindForFrame();
    glUseProgram(program_);
    glUniform1i(layerLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glUniform2f(visibleLocation_, share(bottom.Width, bottom.HardwareWidth), share(bottom.Height, bottom.HardwareHeight));
    glBindTexture(GL_TEXTURE_2D, bottom.Handle);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUniform2f(visibleLocation_, share(top.Width, top.HardwareWidth), share(top.Height, top.HardwareHeight));
    glBindTexture(GL_TEXTURE_2D, top.Handle);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

void LayerOver::Destroy() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    program_ = vao_ = 0;
}

}  // namespace qvmedia
