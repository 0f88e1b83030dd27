// Render-size RGBA8 targets shared by the instances of one GL context that render at one size.
// Every user writes and consumes a pool target within one frame call, so sharing is safe.
// Safe with several render threads, each in its own context: the process-wide list is locked,
// an entry is used only in its own context.
#pragma once

#include <vector>

#include "gl/render_target.h"

struct PoolEntry {
    void* context = nullptr;
    GLint width = 0;
    GLint height = 0;
    GLint internalFormat = GL_RGBA8;
    int referenceCount = 0;
    RenderTarget target;
};

// A member of an instance that points at one pool entry or at none.
using PoolTargetRef = PoolEntry*;

// On true the reference points at an RGBA8 entry of exactly width x height in the current
// context; on false it points at nothing.
bool AcquirePoolTarget(PoolTargetRef& reference, GLint width, GLint height);
void ReleasePoolTarget(PoolTargetRef& reference);

// A copy of the pool's list, in creation order (for tests and diagnostics).
std::vector<PoolEntry*> TargetPoolEntries();
