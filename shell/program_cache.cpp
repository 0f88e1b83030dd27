/*
 * Shares linked programs and running builds between users by context and shader texts. A user
 * first tries Acquire and on null adds an entry with Insert or InsertBuilding; each of these gives
 * it one reference, to be paired with one Release. Acquire and Release make GL calls, so the
 * entry's context must be current on the calling thread.
 */
#include "shell/program_cache.h"

#include <algorithm>
#include <iterator>

ProgramCache& ProgramCache::Instance() {
    static ProgramCache cache;
    return cache;
}

std::string ProgramCache::MakeKey(const std::string& vertex, const std::string& geometry,
                                  const std::string& fragment) {
    std::string key;
    key.reserve(vertex.size() + geometry.size() + fragment.size() + 3);
    // Without separators, the texts "ab", "c" and "a", "bc" would give the same key.
    key.append(vertex).push_back('\x01');
    key.append(geometry).push_back('\x01');
    key.append(fragment).push_back('\x01');
    return key;
}

ProgramCache::Entry* ProgramCache::Acquire(void* context, const std::string& key, GLuint* program) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.context != context || entry.key != key)
            continue;
        if (entry.building) {
            ++entry.referenceCount;
            *program = 0;
            return &entry;
        }
        // A failed build keeps its entry until its users release it; the search goes on, as a
        // newer entry may have the same key.
        if (entry.program == 0)
            continue;
        if (glIsProgram(entry.program)) {
            ++entry.referenceCount;
            *program = entry.program;
            return &entry;
        }
        // Deleted behind the cache's back: never hand it out again, and forget the name so
        // that releasing the entry cannot delete an unrelated program that reuses it.
        entry.program = 0;
    }
    return nullptr;
}

ProgramCache::Entry* ProgramCache::Insert(void* context, std::string key, GLuint program) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{context, std::move(key), program, 1, {}});
    return &entries_.back();
}

ProgramCache::Entry* ProgramCache::InsertBuilding(void* context, std::string key, const GLuint (&stages)[3]) {
    Entry* entry = Insert(context, std::move(key), 0);
    entry->building = true;
    std::copy(std::begin(stages), std::end(stages), entry->stages);
    return entry;
}

void ProgramCache::SetProgram(Entry* entry, GLuint program) {
    std::lock_guard<std::mutex> lock(mutex_);
    entry->program = program;
}

void ProgramCache::Release(Entry* entry) {
    GLuint programToDelete = 0;
    GLuint stagesToDelete[3] = {0, 0, 0};
    {
        // The lock covers only the count and the list. Names are copied out first, because the
        // entry is gone by the time GL deletes them.
        std::lock_guard<std::mutex> lock(mutex_);
        if (--entry->referenceCount > 0)
            return;
        programToDelete = entry->program;
        std::copy(std::begin(entry->stages), std::end(entry->stages), stagesToDelete);
        // Matched by address, since several entries can hold the same context and key.
        entries_.remove_if([entry](const Entry& e) { return &e == entry; });
    }
    for (GLuint stage : stagesToDelete)
        if (stage != 0)
            glDeleteShader(stage);
    // Checked again because the program may have been deleted elsewhere since it was last handed
    // out.
    if (programToDelete != 0 && glIsProgram(programToDelete))
        glDeleteProgram(programToDelete);
}

size_t ProgramCache::EntryCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// Sums over all entries, as unrelated contexts can use the same program number; 0 counts the
// entries without a program.
int ProgramCache::ReferenceCount(GLuint program) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const Entry& entry : entries_)
        if (entry.program == program)
            count += entry.referenceCount;
    return count;
}
