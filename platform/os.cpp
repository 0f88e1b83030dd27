#include "platform/os.h"

#include <chrono>
#include <cstdlib>

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <EGL/egl.h>
#include <GL/glx.h>
#endif

namespace platform {

#if defined(_WIN32)
namespace {

// FILETIME counts 100 ns ticks since 1601-01-01; the Unix epoch is this many ticks later.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

int64_t PerformanceFrequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);  // never fails on XP and later; fixed while the system runs
    return f.QuadPart > 0 ? f.QuadPart : 1;
}

}  // namespace
#endif

void* CurrentGLContext() {
#if defined(_WIN32)
    return reinterpret_cast<void*>(wglGetCurrentContext());
#else
    // Headless contexts come from EGL; desktop hosts on X use GLX.
    if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT)
        return egl;
    return reinterpret_cast<void*>(glXGetCurrentContext());
#endif
}

bool GLXContextCurrent() {
#if defined(_WIN32)
    return false;
#else
    return glXGetCurrentContext() != nullptr;
#endif
}

void DebuggerOutput(const char* text) {
#if defined(_WIN32)
    OutputDebugStringA(text);
#else
    (void)text;  // no debugger channel: standard output carries the text
#endif
}

int64_t WallClockNanoseconds() {
#if defined(_WIN32)
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (ticks - kUnixEpochIn100ns) * 100;
#else
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
#endif
}

namespace {
int64_t (*g_monotonicOverride)() = nullptr;
}  // namespace

void OverrideMonotonicClock(int64_t (*source)()) {
    g_monotonicOverride = source;
}

int64_t MonotonicNanoseconds() {
    if (g_monotonicOverride)
        return g_monotonicOverride();
#if defined(_WIN32)
    static const int64_t frequency = PerformanceFrequency();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so that counter * 1e9 cannot overflow.
    const int64_t seconds = counter.QuadPart / frequency;
    const int64_t rest = counter.QuadPart % frequency;
    return seconds * 1000000000LL + rest * 1000000000LL / frequency;
#else
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
#endif
}

bool EnvironmentHas(const char* name) {
    return std::getenv(name) != nullptr;
}

}  // namespace platform
