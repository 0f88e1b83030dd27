// OpenGL 4.1 core-profile contexts through WGL (wglCreateContextAttribsARB), as a Windows host
// or a filter inside one needs them, made current on a hidden window: one per thread, shared by
// all contexts used there. The window is never shown, so no message loop is needed. GL entry
// points are loaded once per process (host/gl_loader.h), by the first context made current.
// Windows belong to the thread that made them and go when it ends; a context does not. A
// context whose window has gone is made current on the calling thread's window, so any thread
// may use it next, and a context ended on another thread leaves no window behind.
#pragma once

#include <string>

namespace qvhost {

// The calling thread's current WGL context and device context, to put back later.
struct WglCurrent {
    void* context = nullptr;  // HGLRC
    void* dc = nullptr;       // HDC
};
WglCurrent CurrentWgl();
// Makes `previous` current again, or no context when it holds none.
void RestoreWgl(const WglCurrent& previous);

class WglContext {
public:
    WglContext() = default;
    ~WglContext();  // deletes the context (the thread's window stays for its other contexts)
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    // Creates the window on the calling thread and the context; the thread's current context is
    // the same before and after. False, with what is missing in *error, when there is no
    // OpenGL 4.1 core context to be had (no driver, only Windows' GDI renderer, an older GL).
    bool Create(std::string* error);
    // Makes the context current on the calling thread; the first time in the process also
    // loads the GL entry points.
    bool MakeCurrent(std::string* error);

    void* Handle() const { return context_; }  // the HGLRC
    void* Dc() const { return dc_; }           // the HDC it is made current on
    std::string Describe() const;              // GL_VERSION and GL_RENDERER of the current context

private:
    bool MakeWindow(std::string* error);  // the calling thread's window, with pixelFormat_ once chosen
    bool WindowUsable() const;

    void* window_ = nullptr;  // HWND
    void* dc_ = nullptr;      // HDC (the window class has CS_OWNDC: one DC for the window's life)
    void* context_ = nullptr; // HGLRC
    unsigned long thread_ = 0;  // the thread that made window_
    int pixelFormat_ = 0;
};

}  // namespace qvhost
