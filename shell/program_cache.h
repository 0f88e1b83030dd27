// Process-wide list of programs, shared by every ShaderProgram with the same GL context and the
// same texts, from the moment their build starts: a second user of texts already being built
// joins that build instead of starting its own, and whichever user gets there first links it or
// waits for it. One mutex guards the list, every entry's context, key, program and count, so
// render threads of different contexts can use it at once; compiling and linking happen outside it.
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
        // Not guarded by the mutex: only the thread on which `context` is current touches them.
        SentUniformValues sentValues;
        // While the build is under way: its stages (0 where none), whether the link was asked
        // for (the program is then the one being linked).
        bool building = false;
        bool linkIssued = false;
        GLuint stages[3] = {0, 0, 0};
    };

    static ProgramCache& Instance();

    // The key of a program: each text followed by the byte 0x01.
    static std::string MakeKey(const std::string& vertex, const std::string& geometry, const std::string& fragment);

    // A live entry for (context, key) with its count raised: one whose program still exists, its
    // name in *program (read under the lock), or one still being built (*program 0); or null.
    // An entry whose build failed is not live.
    Entry* Acquire(void* context, const std::string& key, GLuint* program);
    // Adds an entry with count 1: a freshly linked program, or (program 0) a build of these
    // stages just started.
    Entry* Insert(void* context, std::string key, GLuint program);
    Entry* InsertBuilding(void* context, std::string key, const GLuint (&stages)[3]);
    // Sets the program of an entry (being linked, or 0 after a failed build).
    void SetProgram(Entry* entry, GLuint program);
    // Drops one reference; the last one removes the entry and deletes its program (and the
    // stages of a build left unfinished).
    void Release(Entry* entry);

    // For tests and diagnostics.
    size_t EntryCount() const;
    int ReferenceCount(GLuint program) const;

private:
    ProgramCache() = default;

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // stable addresses: ShaderPrograms point into it
};
