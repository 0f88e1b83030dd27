#include "shell/shader_program.h"

#include <algorithm>
#include <cstddef>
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
    CompileState state = BeginCompile(vertexText, geometryText, fragmentText);
    if (state == CompileState::Pending)
        state = FinishCompile() ? CompileState::Ready : CompileState::Failed;
    return state == CompileState::Ready;
}

ShaderProgram::CompileState ShaderProgram::BeginCompile(const std::string& vertexText,
                                                        const std::string& geometryText,
                                                        const std::string& fragmentText) {
    const CompileState state = BeginStages(vertexText, geometryText, fragmentText);
    return state == CompileState::Pending ? BeginLink() : state;
}

ShaderProgram::CompileState ShaderProgram::BeginStages(const std::string& vertexText,
                                                       const std::string& geometryText,
                                                       const std::string& fragmentText) {
    if (vertexText.empty() || fragmentText.empty())
        return CompileState::Failed;
    Release();

    std::string key = ProgramCache::MakeKey(vertexText, geometryText, fragmentText);
    if (ProgramCache::Entry* entry = ProgramCache::Instance().Acquire(platform::CurrentGLContext(), key, &program_)) {
        cacheEntry_ = entry;
        ResolveLocations();
        return CompileState::Ready;
    }
    if (!CreateStage(GL_VERTEX_SHADER, vertexText, vertexShader_) ||
        (!geometryText.empty() && !CreateStage(GL_GEOMETRY_SHADER, geometryText, geometryShader_)) ||
        !CreateStage(GL_FRAGMENT_SHADER, fragmentText, fragmentShader_)) {
        Release();
        return CompileState::Failed;
    }
    pendingKey_ = std::move(key);
    pending_ = true;
    linkStarted_ = false;
    return CompileState::Pending;
}

ShaderProgram::CompileState ShaderProgram::BeginLink() {
    if (cacheEntry_)
        return CompileState::Ready;
    if (!pending_)
        return CompileState::Empty;
    if (!linkStarted_) {
        linkStarted_ = true;
        if (!Link()) {
            Release();
            return CompileState::Failed;
        }
    }
    return CompileState::Pending;
}

ShaderProgram::CompileState ShaderProgram::PollCompile() {
    return Settle(false);
}

ShaderProgram::CompileState ShaderProgram::WaitCompile() {
    return Settle(true);
}

ShaderProgram::CompileState ShaderProgram::Settle(bool wait) {
    if (cacheEntry_)
        return CompileState::Ready;
    if (!pending_)
        return CompileState::Empty;
    if (!linkStarted_ && BeginLink() != CompileState::Pending)
        return CompileState::Failed;
    if (!wait && DriverCompilesInParallel()) {
        GLint done = GL_TRUE;
        glGetProgramiv(program_, GL_COMPLETION_STATUS_KHR, &done);
        if (done != GL_TRUE)
            return CompileState::Pending;
    }
    return FinishCompile() ? CompileState::Ready : CompileState::Failed;
}

bool ShaderProgram::DriverCompilesInParallel() {
    return GLEW_KHR_parallel_shader_compile || GLEW_ARB_parallel_shader_compile;
}

// Every stage is handed to the driver before any status is asked for, so a driver with compiler
// threads can work on all of them while the caller goes on.
bool ShaderProgram::Link() {
    program_ = glCreateProgram();
    if (program_ == 0)
        return false;
    for (GLuint shader : {vertexShader_, geometryShader_, fragmentShader_})
        if (shader != 0)
            glAttachShader(program_, shader);
    glLinkProgram(program_);
    return true;
}

bool ShaderProgram::FinishCompile() {
    pending_ = false;
    std::string key = std::move(pendingKey_);
    pendingKey_.clear();
    const bool built = StageCompiled(GL_VERTEX_SHADER, vertexShader_) &&
                       (geometryShader_ == 0 || StageCompiled(GL_GEOMETRY_SHADER, geometryShader_)) &&
                       StageCompiled(GL_FRAGMENT_SHADER, fragmentShader_) && Linked();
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
    cacheEntry_ = ProgramCache::Instance().Insert(platform::CurrentGLContext(), std::move(key), program_);
    ResolveLocations();
    return true;
}

bool ShaderProgram::CreateStage(GLenum stage, const std::string& text, GLuint& shader) {
    shader = glCreateShader(stage);
    if (shader == 0)
        return false;
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return true;
}

bool ShaderProgram::StageCompiled(GLenum stage, GLuint shader) {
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

bool ShaderProgram::Linked() {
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
    pending_ = false;
    linkStarted_ = false;
    pendingKey_.clear();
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
    slots_.clear();
}

void ShaderProgram::ResolveLocations() {
    locations_.clear();
    GLint count = 0, longest = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> text(static_cast<size_t>(std::max(longest, 1)) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), static_cast<GLsizei>(text.size()), &length, &size, &type,
                           text.data());
        std::string name(text.data(), static_cast<size_t>(std::max(length, 0)));
        const GLint location = glGetUniformLocation(program_, name.c_str());
        if (location < 0)
            continue;  // a block member
        // An array is listed as "name[0]": it is also reached by its bare name and each element's.
        const size_t bracket = name.size() > 3 ? name.rfind("[0]") : std::string::npos;
        if (bracket != std::string::npos && bracket + 3 == name.size()) {
            const std::string base = name.substr(0, bracket);
            locations_.emplace_back(base, location);
            for (GLint element = 1; element < size; ++element) {
                std::string elementName = base + "[" + std::to_string(element) + "]";
                const GLint at = glGetUniformLocation(program_, elementName.c_str());
                if (at >= 0)
                    locations_.emplace_back(std::move(elementName), at);
            }
        }
        locations_.emplace_back(std::move(name), location);
    }
    size_t size = 8;
    while (size < 2 * locations_.size())
        size *= 2;
    slots_.assign(size, -1);
    for (size_t i = 0; i < locations_.size(); ++i) {
        size_t slot = Hash(locations_[i].first) & (size - 1);
        while (slots_[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        slots_[slot] = static_cast<int>(i);
    }
}

// FNV-1a: uniform names are short, so this costs a few instructions per character.
size_t ShaderProgram::Hash(std::string_view name) {
    size_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

GLint ShaderProgram::UniformLocation(std::string_view name) const {
    if (slots_.empty())
        return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
        const int index = slots_[slot];
        if (index < 0)
            return -1;
        if (locations_[static_cast<size_t>(index)].first == name)
            return locations_[static_cast<size_t>(index)].second;
    }
}
