/*
 * Shares RGBA8 render targets between holders that want the same size in the same GL context.
 * Acquiring reuses a matching entry or creates one, and each holder counts as one reference. The
 * release that brings the count to zero takes the entry out of the list and frees it.
 */
#include "framework/gl/target_pool.h"

#include <algorithm>

#include "platform/os.h"

namespace {

// Made on first use and never destroyed: instances may outlive static destruction order.
std::vector<PoolEntry*>& Pool() {
    static auto* pool = new std::vector<PoolEntry*>();
    return *pool;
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
    // A changed size or context gives up the old entry first, so the reference is null if creation
    // fails below.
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
    // With two holders the count goes from 2 to 1 and the target stays for the other.
    if (--entry->referenceCount >= 1)
        return;
    auto& pool = Pool();
    auto found = std::find(pool.begin(), pool.end(), entry);
    if (found != pool.end())
        pool.erase(found);
    entry->target.Release();
    delete entry;
}

const std::vector<PoolEntry*>& TargetPoolEntries() {
    return Pool();
}
