#include "gl/target_pool.h"

#include <algorithm>
#include <mutex>

#include "platform/os.h"

namespace {

// One list for all contexts, so threads that render in different contexts at once share it:
// every look at it or change of it, and every count, is under this lock. A frame whose
// reference still fits touches neither (the entry's fields do not change while referenced),
// and GL objects are made and deleted outside it: only the thread of the entry's context
// ever uses them.
std::mutex& PoolMutex() {
    static std::mutex mutex;
    return mutex;
}

// Made on first use and freed with its last entry, never by static destruction (instances
// may outlive it at exit); once every instance is gone nothing is left, also when a host
// unloads the plug-in.
std::vector<PoolEntry*>*& PoolStorage() {
    static std::vector<PoolEntry*>* pool = nullptr;
    return pool;
}

std::vector<PoolEntry*>& Pool() {
    std::vector<PoolEntry*>*& pool = PoolStorage();
    if (!pool)
        pool = new std::vector<PoolEntry*>();
    return *pool;
}

void DropPoolIfEmpty() {
    std::vector<PoolEntry*>*& pool = PoolStorage();
    if (pool && pool->empty()) {
        delete pool;
        pool = nullptr;
    }
}

bool Matches(const PoolEntry& entry, void* context, GLint width, GLint height) {
    return entry.context == context && entry.width == width && entry.height == height &&
           entry.internalFormat == GL_RGBA8 && entry.target.Exists();
}

// An entry of this context and size with its count raised, or null.
PoolEntry* Share(void* context, GLint width, GLint height) {
    std::lock_guard<std::mutex> lock(PoolMutex());
    std::vector<PoolEntry*>* pool = PoolStorage();
    if (!pool)
        return nullptr;
    for (PoolEntry* entry : *pool) {
        if (Matches(*entry, context, width, height)) {
            ++entry->referenceCount;
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

bool AcquirePoolTarget(PoolTargetRef& reference, GLint width, GLint height) {
    void* context = platform::CurrentGLContext();
    if (reference && Matches(*reference, context, width, height))
        return true;
    ReleasePoolTarget(reference);

    if (PoolEntry* shared = Share(context, width, height)) {
        reference = shared;
        return true;
    }
    // Entries of this context are only made on this thread, so no other can add the same
    // size between the look above and the insert below.
    auto* entry = new PoolEntry{context, width, height, GL_RGBA8, 1, {}};
    if (!entry->target.Create(width, height, GL_RGBA8)) {
        entry->target.Release();
        delete entry;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(PoolMutex());
        Pool().push_back(entry);
    }
    reference = entry;
    return true;
}

void ReleasePoolTarget(PoolTargetRef& reference) {
    if (!reference)
        return;
    PoolEntry* entry = reference;
    reference = nullptr;
    {
        std::lock_guard<std::mutex> lock(PoolMutex());
        if (--entry->referenceCount >= 1)
            return;
        auto& pool = Pool();
        auto found = std::find(pool.begin(), pool.end(), entry);
        if (found != pool.end())
            pool.erase(found);
        DropPoolIfEmpty();
    }
    entry->target.Release();
    delete entry;
}

std::vector<PoolEntry*> TargetPoolEntries() {
    std::lock_guard<std::mutex> lock(PoolMutex());
    const std::vector<PoolEntry*>* pool = PoolStorage();
    return pool ? *pool : std::vector<PoolEntry*>();
}
