/*
 * Builds GLSL programs and shares them through ProgramCache, keyed by the current context and the
 * three texts. BeginStages takes a cached program or compiles the stages, BeginLink links them,
 * and PollCompile or WaitCompile learns the result through Settle. The state of a build under way
 * lives in the cache entry, so one user may link or finish it and the others read the outcome
 * there. Once ready, an instance keeps the uniform locations in its own hash table, which
 * UniformLocation searches without GL calls.
 */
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
        state = WaitCompile();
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

    ProgramCache& cache = ProgramCache::Instance();
    void* context = platform::CurrentGLContext();
    std::string key = ProgramCache::MakeKey(vertexText, geometryText, fragmentText);
    GLuint built = 0;
    if (ProgramCache::Entry* entry = cache.Acquire(context, key, &built)) {
        cacheEntry_ = entry;
        if (built == 0) {  // another user's build, still under way
            pending_ = true;
            return CompileState::Pending;
        }
        program_ = built;
        ResolveLocations();
        return CompileState::Ready;
    }
    // Vertex, geometry, fragment: the order kStageKinds in FinishBuild relies on. 0 marks an
    // absent geometry stage.
    GLuint stages[3] = {0, 0, 0};
    if (!CreateStage(GL_VERTEX_SHADER, vertexText, stages[0]) ||
        (!geometryText.empty() && !CreateStage(GL_GEOMETRY_SHADER, geometryText, stages[1])) ||
        !CreateStage(GL_FRAGMENT_SHADER, fragmentText, stages[2])) {
        // No cache entry holds these shaders yet, so they are deleted here; after InsertBuilding
        // that is left to FinishBuild.
        for (GLuint stage : stages)
            if (stage != 0)
                glDeleteShader(stage);
        return CompileState::Failed;
    }
    cacheEntry_ = cache.InsertBuilding(context, std::move(key), stages);
    pending_ = true;
    return CompileState::Pending;
}

ShaderProgram::CompileState ShaderProgram::BeginLink() {
    if (!pending_)
        return program_ != 0 ? CompileState::Ready : CompileState::Empty;
    if (!Link()) {
        Release();
        return CompileState::Failed;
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
    if (!pending_)
        return program_ != 0 ? CompileState::Ready : CompileState::Empty;
    ProgramCache::Entry& entry = *cacheEntry_;
    // False when another user has finished the build since the last poll; the result is then read
    // from the entry without checking any status again.
    if (entry.building) {
        if (!Link()) {
            Release();
            return CompileState::Failed;
        }
        // Without the extension the completion query cannot be asked, so even a poll goes on to
        // FinishBuild, whose status queries block until the driver is done.
        if (!wait && DriverCompilesInParallel()) {
            // Starts as GL_TRUE so that a query that writes nothing leads to FinishBuild rather
            // than to Pending on every poll.
            GLint done = GL_TRUE;
            glGetProgramiv(entry.program, GL_COMPLETION_STATUS_KHR, &done);
            if (done != GL_TRUE)
                return CompileState::Pending;
        }
        FinishBuild();
    }
    pending_ = false;
    if (entry.program == 0) {  // the build failed, here or for the user that finished it
        Release();
        return CompileState::Failed;
    }
    program_ = entry.program;
    ResolveLocations();
    return CompileState::Ready;
}

bool ShaderProgram::DriverCompilesInParallel() {
    return GLEW_KHR_parallel_shader_compile || GLEW_ARB_parallel_shader_compile;
}

// Every stage is handed to the driver before any status is asked for, so a driver with compiler
// threads can work on all of them while the caller goes on.
bool ShaderProgram::Link() {
    ProgramCache::Entry& entry = *cacheEntry_;
    // linkIssued is shared through the entry, so when two instances join one build the second call
    // returns here and the program is linked once.
    if (!entry.building || entry.linkIssued)
        return true;
    entry.linkIssued = true;
    const GLuint program = glCreateProgram();
    if (program == 0) {
        FinishBuild();  // no program: the build fails for every user
        return false;
    }
    for (GLuint shader : entry.stages)
        if (shader != 0)
            glAttachShader(program, shader);
    glLinkProgram(program);
    // From here entry.program is nonzero while building is still true, so a nonzero program alone
    // does not mean a usable one.
    ProgramCache::Instance().SetProgram(&entry, program);
    return true;
}

// The first failure ends the checks: after a bad vertex stage is logged, neither the fragment
// stage nor the link is looked at. A program of 0, left by a failed glCreateProgram in Link,
// counts as a failure with nothing logged. Users of the entry learn of a failure from building
// being false and program being 0.
void ShaderProgram::FinishBuild() {
    ProgramCache::Entry& entry = *cacheEntry_;
    static constexpr GLenum kStageKinds[3] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    bool built = entry.program != 0;
    for (int i = 0; i < 3 && built; ++i)
        built = entry.stages[i] == 0 || StageCompiled(kStageKinds[i], entry.stages[i]);
    built = built && Linked(entry.program);
    // Detaching comes first because GL keeps a deleted shader alive while it is attached. Zeroing
    // the names keeps the entry from naming shaders that are gone.
    for (GLuint& shader : entry.stages) {
        if (shader != 0) {
            if (entry.program != 0)
                glDetachShader(entry.program, shader);
            glDeleteShader(shader);
            shader = 0;
        }
    }
    if (!built && entry.program != 0) {
        glDeleteProgram(entry.program);
        ProgramCache::Instance().SetProgram(&entry, 0);
    }
    entry.building = false;
}

// True means only that the shader exists. A source error stays unknown until StageCompiled asks,
// since asking here would make the caller wait for this stage before the next is handed over.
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
    // The reported length counts the terminator and is 0 when there is no log; the extra zeroed
    // byte then leaves an empty string to append to the prefix.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    LogMessage(std::string(StageErrorPrefix(stage)) + log.data());
    return false;
}

bool ShaderProgram::Linked(GLuint program) {
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);  // at most 1023 characters
    LogMessage(std::string("Fragment Shader error: ") + log);
    return false;
}

void ShaderProgram::Release() {
    pending_ = false;
    if (cacheEntry_) {
        ProgramCache::Instance().Release(cacheEntry_);  // the cache deletes the program with its last user
        cacheEntry_ = nullptr;
    }
    program_ = 0;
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
        // The suffix must end the name: "tint[0]" has its bracket at 4, and 4 + 3 is its size, 7;
        // "a[0].b" gives 1 + 3 = 4 against 6 and is stored just as listed. With a size of 3, the
        // first yields tint, tint[1], tint[2] and, below, tint[0].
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
    // Nine locations need 18 slots, so size goes 8, 16, 32. At least half the slots stay empty,
    // which is what ends the probing here and in UniformLocation.
    size_t size = 8;
    while (size < 2 * locations_.size())
        size *= 2;
    slots_.assign(size, -1);
    for (size_t i = 0; i < locations_.size(); ++i) {
        size_t slot = Hash(locations_[i].first) & (size - 1);
        // A taken slot passes the name on to the next, wrapping at the end: with 8 slots, 7 is
        // followed by 0. UniformLocation must probe in the same order.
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
    // Before the program is ready there are no slots, and the mask below would wrap to the largest
    // size_t.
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
