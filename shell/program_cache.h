// Process-wide list of linked programs, shared by every ShaderProgram with the same GL context
// and the same texts. One mutex guards the list, every entry's fields and counts, so render
// threads of different contexts can use it at once; compiling and linking happen outside it.
// Uniform locations are cached per ShaderProgram (an instance's own); the values sent to a
// program's uniforms are recorded here, with the program, as every user of it shares them.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>

#include "platform/gl.h"
#include "shell/sent_uniform_values.h"

class ProgramCache {
public:
    struct Entry {
        void* context = nullptr;
        std::string key;
        GLuint program = 0;
        int referenceCount = 0;
        // Not guarded by the mutex: only the thread on which `context` is current touches it.
        SentUniformValues sentValues;
    };

    static ProgramCache& Instance();

    // The key of a program: each text followed by the byte 0x01.
    static std::string MakeKey(const std::string& vertex, const std::string& geometry, const std::string& fragment);

    // A live entry for (context, key) whose program still exists, with its count raised and its
    // program name in *program (read under the lock); or null.
    Entry* Acquire(void* context, const std::string& key, GLuint* program);
    // Adds a freshly linked program with count 1.
    Entry* Insert(void* context, std::string key, GLuint program);
    // Drops one reference; the last one removes the entry and deletes its program.
    void Release(Entry* entry);

    // For tests and diagnostics.
    size_t EntryCount() const;
    int ReferenceCount(GLuint program) const;

private:
    ProgramCache() = default;

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // stable addresses: ShaderPrograms point into it
};
