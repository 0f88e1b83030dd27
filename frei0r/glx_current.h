// The calling thread's GLX context, stepped aside from for a call. libglvnd lets a thread have
// one current context API at a time, so while a host's GLX context is current (a player or an
// editor drawing through GLX on the thread that runs its filters) no EGL context can be made
// current there: the GLX one is released for the call and made current again afterwards.
// The GLX functions used here are looked up at run time in the libGLX the process has loaded.
// The filter does link libGLX (GL entry points through glvnd) and, through Debian's GLEW,
// libX11 and libxcb: those libraries must be installed, but no X server, display or GLX
// context is needed; no GLX call is made unless a GLX context is current on the thread.
#pragma once

#include <string>

namespace qvfrei0r {

class GlxCurrent {
public:
    // Releases the thread's GLX context when one is current, remembering it with its display and
    // drawables. True when nothing is current any more; false, with *error, when the GLX
    // context could not be released (it stays current).
    bool Release(std::string* error);
    // Makes what Release released current again: the same display, draw and read drawables and
    // context. Nothing when Release released nothing.
    void Restore();

private:
    void* display_ = nullptr;  // Display*
    unsigned long draw_ = 0, read_ = 0;  // GLXDrawable
    void* context_ = nullptr;  // GLXContext; null: nothing released
};

}  // namespace qvfrei0r
