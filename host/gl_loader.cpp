#include "host/gl_loader.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#if !defined(_WIN32)
#include <GL/glx.h>
#endif

#include <atomic>
#include <mutex>

namespace qvhost {
namespace {

std::mutex gLoadMutex;
std::atomic<bool> gLoaded{false};

// Debian's GLEW is built for GLX: under EGL it loads every entry point and then reports that
// there is no GLX display. That is only acceptable while no GLX context is current.
bool AcceptableAnswer(GLenum result) {
    if (result == GLEW_OK) return true;
#if defined(_WIN32)
    return false;
#else
    return result == GLEW_ERROR_NO_GLX_DISPLAY && glXGetCurrentContext() == nullptr;
#endif
}

}  // namespace

bool LoadGlFunctions(std::string* error) {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!AcceptableAnswer(result)) {
        if (error)
            *error = std::string("glewInit failed: error ") + std::to_string(result) + " (" +
                     reinterpret_cast<const char*>(glewGetErrorString(result)) + ")";
        return false;
    }
    if (glCreateShader == nullptr || glGenFramebuffers == nullptr) {
        if (error) *error = "glewInit left core GL entry points unloaded";
        return false;
    }
    return true;
}

bool LoadGlFunctionsOnce(std::string* error) {
    if (gLoaded.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(gLoadMutex);
    if (gLoaded.load(std::memory_order_relaxed)) return true;
    if (!LoadGlFunctions(error)) return false;
    gLoaded.store(true, std::memory_order_release);
    return true;
}

}  // namespace qvhost
