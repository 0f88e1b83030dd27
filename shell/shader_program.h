// One linked GLSL program, obtained through the process-wide program cache.
#pragma once

#include <string>
#include <string_view>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/gl.h"
#include "shell/program_cache.h"

class ShaderProgram {
public:
    ShaderProgram() = default;
    // GL names are not released here: owners release during GL de-initialisation.
    ~ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links, or reuses an identical program of the current context. An empty geometry
    // text means no geometry stage. Errors go to LogMessage; on failure the object is empty.
    bool Compile(const std::string& vertexText, const std::string& geometryText, const std::string& fragmentText);
    void Release();

    // The same without waiting: the driver compiles and links on its own threads where it can
    // (GL_KHR/ARB_parallel_shader_compile), and PollCompile reports when the result is known.
    // Only worth calling where DriverCompilesInParallel() holds; elsewhere the first poll waits.
    // A build of the same texts in the same context, started by another ShaderProgram and not
    // finished yet, is joined rather than started again.
    enum class CompileState { Empty, Pending, Ready, Failed };
    CompileState BeginCompile(const std::string& vertexText, const std::string& geometryText,
                              const std::string& fragmentText);
    CompileState PollCompile();
    // The same in two calls, for a caller that spreads a build over frames (a driver that builds
    // on the calling thread compiles the stages in the first and links in the second): Ready on
    // a cache hit, Pending, or Failed. PollCompile and WaitCompile link first when BeginLink
    // was not called.
    CompileState BeginStages(const std::string& vertexText, const std::string& geometryText,
                             const std::string& fragmentText);
    CompileState BeginLink();
    // The result of a build begun without waiting, waiting for the driver if it is not done.
    CompileState WaitCompile();
    static bool DriverCompilesInParallel();

    // The location of an active uniform (an array by its name or its elements' names), -1 for any
    // other name and before the program is ready. Every location is read once when the program
    // becomes ready, so a per-frame lookup neither builds a string nor calls the GL.
    GLint UniformLocation(std::string_view name) const;
    // Set a uniform of this program, which must be current; a name it lacks is skipped.
    void SetUniform(std::string_view name, float x) const { glUniform1f(UniformLocation(name), x); }
    void SetUniform(std::string_view name, float x, float y) const { glUniform2f(UniformLocation(name), x, y); }

    // What the uniforms of the shared program were last sent, by whichever instance; null before
    // the program is ready.
    SentUniformValues* SentValues() const { return program_ != 0 ? &cacheEntry_->sentValues : nullptr; }

    GLuint Program() const { return program_; }
    bool IsReady() const { return program_ != 0; }

private:
    static bool CreateStage(GLenum stage, const std::string& text, GLuint& shader);
    static bool StageCompiled(GLenum stage, GLuint shader);
    static bool Linked(GLuint program);
    // Links the shared build unless a user of it did.
    bool Link();
    // PollCompile (wait false: Pending while the driver works) and WaitCompile.
    CompileState Settle(bool wait);
    // Called once the driver is done with the shared build: checks every stage and the link; the
    // stages go, a failed program too.
    void FinishBuild();
    // Reads the locations of every active uniform of the linked program.
    void ResolveLocations();
    static size_t Hash(std::string_view name);

    GLuint program_ = 0;  // once ready
    ProgramCache::Entry* cacheEntry_ = nullptr;  // from the start of the build
    bool pending_ = false;  // the build is not known to be done
    // Active uniforms and their locations, found through an open-addressed hash table of indices
    // into them (a power of two long, at least twice as many slots as names, -1 for empty).
    std::vector<std::pair<std::string, GLint>> locations_;
    std::vector<int> slots_;
};
