#include "frei0r/glx_current.h"

#include <dlfcn.h>

// For the types of the functions looked up below; nothing of libGLX is linked.
#include <GL/glx.h>

#include <atomic>
#include <cstdio>
#include <type_traits>

#include "frei0r/filter_identity.h"

namespace qvfrei0r {
namespace {

struct GlxFunctions {
    decltype(&glXGetCurrentContext) currentContext = nullptr;
    decltype(&glXGetCurrentDisplay) currentDisplay = nullptr;
    decltype(&glXGetCurrentDrawable) currentDraw = nullptr;
    decltype(&glXGetCurrentReadDrawable) currentRead = nullptr;
    decltype(&glXMakeContextCurrent) makeContextCurrent = nullptr;
    decltype(&glXMakeCurrent) makeCurrent = nullptr;
};

// GLX of the process, when a library providing it is loaded: libglvnd's libGLX, else an old
// libGL with GLX inside. Never loads one (RTLD_NOLOAD) and never unloads it.
const GlxFunctions* LoadedGlx() {
    static std::atomic<const GlxFunctions*> found{nullptr};
    if (const GlxFunctions* f = found.load(std::memory_order_acquire)) return f;
    for (const char* name : {"libGLX.so.0", "libGL.so.1"}) {
        void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (library == nullptr) continue;
        auto* f = new GlxFunctions;
        auto symbol = [&](const char* symbolName, auto* slot) {
            *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(dlsym(library, symbolName));
        };
        symbol("glXGetCurrentContext", &f->currentContext);
        symbol("glXGetCurrentDisplay", &f->currentDisplay);
        symbol("glXGetCurrentDrawable", &f->currentDraw);
        symbol("glXGetCurrentReadDrawable", &f->currentRead);
        symbol("glXMakeContextCurrent", &f->makeContextCurrent);
        symbol("glXMakeCurrent", &f->makeCurrent);
        const bool usable = f->currentContext && f->currentDisplay && f->currentDraw &&
                            (f->makeContextCurrent || f->makeCurrent);
        if (!usable) {
            delete f;
            continue;
        }
        const GlxFunctions* expected = nullptr;
        if (!found.compare_exchange_strong(expected, f, std::memory_order_acq_rel)) {
            delete f;  // another thread got there first
            return expected;
        }
        return f;
    }
    return nullptr;  // not loaded yet: looked for again on the next call
}

// Draw and read apart need GLX 1.3's glXMakeContextCurrent; glXMakeCurrent does the rest.
bool MakeCurrent(const GlxFunctions& glx, Display* display, GLXDrawable draw, GLXDrawable read, GLXContext context) {
    if (glx.makeContextCurrent) return glx.makeContextCurrent(display, draw, read, context) == True;
    if (draw != read) return false;
    return glx.makeCurrent(display, draw, context) == True;
}

}  // namespace

bool GlxCurrent::Release(std::string* error) {
    context_ = nullptr;
    const GlxFunctions* glx = LoadedGlx();
    if (glx == nullptr) return true;
    GLXContext context = glx->currentContext();
    if (context == nullptr) return true;
    Display* display = glx->currentDisplay();
    const GLXDrawable draw = glx->currentDraw();
    const GLXDrawable read = glx->currentRead ? glx->currentRead() : draw;
    if (display == nullptr || !MakeCurrent(*glx, display, None, None, nullptr)) {
        if (error) *error = "cannot release the thread's GLX context for the filter's own";
        return false;
    }
    display_ = display;
    draw_ = draw;
    read_ = read;
    context_ = context;
    return true;
}

void GlxCurrent::Restore() {
    if (context_ == nullptr) return;
    if (!MakeCurrent(*LoadedGlx(), static_cast<Display*>(display_), draw_, read_, static_cast<GLXContext>(context_)))
        std::fprintf(stderr, "%s (frei0r): cannot make the thread's GLX context current again\n", ThisFilter().name);
    context_ = nullptr;
}

}  // namespace qvfrei0r
