// Headless OpenGL 4.1 core contexts through EGL: no window, no X server, no surface. By
// default on Mesa's surfaceless platform (its render node GPU, else llvmpipe); a HeadlessGL
// made with GpuFirst tries each hardware EGL device first (a vendor driver such as NVIDIA's). One HeadlessGL owns the EGL display and any number of contexts;
// tests use a second context to check what is shared per context.
// Threads: each context is current on at most one thread, and several threads may each have
// their own context current at once (MakeCurrent, ReleaseCurrent and Current answer for the
// calling thread). GLEW is loaded once per process, by the first context made current;
// several HeadlessGL objects may be made, used and destroyed on different threads at once.
#pragma once

#include <string>
#include <vector>

#include "host/gl_loader.h"  // LoadGlFunctions, for code that made a context current some other way

namespace qvhost {

class HeadlessGL {
public:
    using ContextId = int;  // index handed out by CreateContext; -1 = none
    enum class Displays { Surfaceless, GpuFirst };
    // Whether the last HeadlessGL of this copy of the library using a display terminates it.
    // A library inside another program's process keeps it: EGL hands the same display to
    // everyone in the process (the host, other filters, another copy of this library), and a
    // terminate would end it for all of them.
    enum class Terminate { WithLastUser, Never };

    explicit HeadlessGL(Displays displays = Displays::Surfaceless, Terminate terminate = Terminate::WithLastUser)
        : displays_(displays), terminate_(terminate) {}
    ~HeadlessGL();  // releases the current context, destroys every context, terminates EGL
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Opens the display (once). Called by CreateContext when needed.
    bool OpenDisplay(std::string* error);

    // Creates a desktop OpenGL 4.1 core-profile context. `shareWith` (a context id) shares
    // GL objects with that context; by default the new context shares nothing.
    // Returns -1 on failure (reason in *error).
    ContextId CreateContext(std::string* error, ContextId shareWith = -1);

    // Makes the context current with no surface. The first time a context of the process is
    // made current the GL entry points are loaded through GLEW (glewExperimental, glewInit; the
    // GLEW_ERROR_NO_GLX_DISPLAY answer of Debian's GLX-built GLEW is accepted when no GLX
    // context is current) and any GL error left behind by GLEW is cleared.
    bool MakeCurrent(ContextId id, std::string* error);
    bool ReleaseCurrent();                   // no context current
    bool DestroyContext(ContextId id);       // releases it first if it is current

    // Convenience: open, create one context and make it current. Returns its id or -1.
    ContextId CreateAndMakeCurrent(std::string* error);

    ContextId Current() const;  // the calling thread's current context of this object, or -1
    void* NativeContext(ContextId id) const;  // the EGLContext, e.g. to compare with eglGetCurrentContext()
    std::string Describe() const;             // GL_VERSION and GL_RENDERER of the current context
    const char* DisplayKind() const { return displayKind_; }  // "EGL device" or "Mesa surfaceless"

private:
    struct Slot {
        void* context = nullptr;  // EGLContext
    };
    bool OpenDeviceDisplay();
    Displays displays_;
    Terminate terminate_;
    const char* displayKind_ = "none";
    void* display_ = nullptr;     // EGLDisplay
    std::vector<Slot> contexts_;
};

// Key of the current context as the plug-in sees it: eglGetCurrentContext() when an EGL
// context is current, else glXGetCurrentContext(); null when neither is.
void* CurrentContextKey();

}  // namespace qvhost
