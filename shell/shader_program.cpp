#include "shell/shader_program.h"

#include <vector>

#include "platform/os.h"
#include "shell/log.h"

namespace {

const char* StageErrorPrefix(GLenum stage) {
    switch (stage) {
    case GL_VERTEX_SHADER:
        return "Vertex Shader error: ";
    case GL_GEOMETRY_SHADER:
        return "Geometry Shader error: ";
    default:
        return "Fragment Shader error: ";
    }
}

}  // namespace

bool ShaderProgram::Compile(const std::string& vertexText, const std::string& geometryText,
                            const std::string& fragmentText) {
    if (vertexText.empty() || fragmentText.empty())
        return false;
    Release();

    void* context = platform::CurrentGLContext();
    std::string key = ProgramCache::MakeKey(vertexText, geometryText, fragmentText);
    ProgramCache& cache = ProgramCache::Instance();
    if (ProgramCache::Entry* entry = cache.Acquire(context, key)) {
        cacheEntry_ = entry;
        program_ = entry->program;
        locations_.clear();
        return true;
    }

    const bool built = CompileStage(GL_VERTEX_SHADER, vertexText, vertexShader_) &&
                       (geometryText.empty() || CompileStage(GL_GEOMETRY_SHADER, geometryText, geometryShader_)) &&
                       CompileStage(GL_FRAGMENT_SHADER, fragmentText, fragmentShader_) && Link();
    if (!built) {
        Release();
        return false;
    }

    for (GLuint* shader : {&vertexShader_, &geometryShader_, &fragmentShader_}) {
        if (*shader != 0) {
            glDetachShader(program_, *shader);
            glDeleteShader(*shader);
            *shader = 0;
        }
    }
    cacheEntry_ = cache.Insert(context, std::move(key), program_);
    return true;
}

bool ShaderProgram::CompileStage(GLenum stage, const std::string& text, GLuint& shader) {
    shader = glCreateShader(stage);
    if (shader == 0)
        return false;
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    LogMessage(std::string(StageErrorPrefix(stage)) + log.data());
    return false;
}

bool ShaderProgram::Link() {
    program_ = glCreateProgram();
    if (program_ == 0)
        return false;
    for (GLuint shader : {vertexShader_, geometryShader_, fragmentShader_})
        if (shader != 0)
            glAttachShader(program_, shader);
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);  // at most 1023 characters
    LogMessage(std::string("Fragment Shader error: ") + log);
    return false;
}

void ShaderProgram::Release() {
    if (cacheEntry_) {
        ProgramCache::Instance().Release(cacheEntry_);
        cacheEntry_ = nullptr;
        program_ = 0;  // owned by the cache
    }
    for (GLuint* shader : {&vertexShader_, &geometryShader_, &fragmentShader_}) {
        if (*shader != 0) {
            glDeleteShader(*shader);
            *shader = 0;
        }
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    locations_.clear();
}

GLint ShaderProgram::UniformLocation(const std::string& name) {
    if (program_ == 0)
        return -1;
    auto found = locations_.find(name);
    if (found != locations_.end())
        return found->second;
    const GLint location = glGetUniformLocation(program_, name.c_str());
    locations_.emplace(name, location);
    return location;
}
