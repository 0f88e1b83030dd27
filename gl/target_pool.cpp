#include "gl/target_pool.h"

#include <algorithm>

#include "platform/os.h"

namespace {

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

}  // namespace

bool AcquirePoolTarget(PoolTargetRef& reference, GLint width, GLint height) {
    void* context = platform::CurrentGLContext();
    if (reference && Matches(*reference, context, width, height))
        return true;
    ReleasePoolTarget(reference);

    for (PoolEntry* entry : Pool()) {
        if (Matches(*entry, context, width, height)) {
            ++entry->referenceCount;
            reference = entry;
            return true;
        }
    }

    auto* entry = new PoolEntry{context, width, height, GL_RGBA8, 1, {}};
    if (!entry->target.Create(width, height, GL_RGBA8)) {
        entry->target.Release();
        delete entry;
        DropPoolIfEmpty();
        return false;
    }
    Pool().push_back(entry);
    reference = entry;
    return true;
}

void ReleasePoolTarget(PoolTargetRef& reference) {
    if (!reference)
        return;
    PoolEntry* entry = reference;
    reference = nullptr;
    if (--entry->referenceCount >= 1)
        return;
    auto& pool = Pool();
    auto found = std::find(pool.begin(), pool.end(), entry);
    if (found != pool.end())
        pool.erase(found);
    entry->target.Release();
    delete entry;
    DropPoolIfEmpty();
}

const std::vector<PoolEntry*>& TargetPoolEntries() {
    static const std::vector<PoolEntry*> none;
    const std::vector<PoolEntry*>* pool = PoolStorage();
    return pool ? *pool : none;
}
