#include "platform/os.h"

#include <chrono>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <EGL/egl.h>
#include <GL/glx.h>
#endif

namespace platform {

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
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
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
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool EnvironmentHas(const char* name) {
    return std::getenv(name) != nullptr;
}

}  // namespace platform
