#include "host/wgl_context.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#include <GL/wglew.h>

#include <mutex>

#include "platform/windows_api.h"

namespace qvhost {
namespace {

constexpr const char* kWindowClass = "QuorVantorGLWindow";

bool Fail(std::string* error, const std::string& what) {
    const DWORD code = GetLastError();
    if (error) *error = what + " failed" + (code != 0 ? " (Windows error " + std::to_string(code) + ")" : "");
    return false;
}

// The module this code is linked into (a DLL inside a host, or the program itself): the window
// class is registered for it.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

// Once per process. The window procedure is Windows' own, so a class left registered after this
// DLL is unloaded never points into freed code, and a copy loaded again finds it usable.
bool RegisterWindowClass(std::string* error) {
    static std::once_flag once;
    static DWORD failure = 0;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = ThisModule();
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) failure = GetLastError();
    });
    if (failure == 0) return true;
    if (error) *error = "RegisterClass failed (Windows error " + std::to_string(failure) + ")";
    return false;
}

// glewInit fills process-wide entry points: once, so that no thread writes them while another
// draws through them. A failed attempt is tried again by the next context.
std::mutex gGlewMutex;
bool gGlewLoaded = false;

bool LoadGlOnce(std::string* error) {
    std::lock_guard<std::mutex> lock(gGlewMutex);
    if (gGlewLoaded) return true;
    glewExperimental = GL_TRUE;  // core profiles hide the extension string GLEW looks at
    const GLenum result = glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
    if (result != GLEW_OK) {
        if (error) *error = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(result));
        return false;
    }
    if (glCreateShader == nullptr || glGenFramebuffers == nullptr) {
        if (error) *error = "glewInit left core GL entry points unloaded";
        return false;
    }
    gGlewLoaded = true;
    return true;
}

// Puts the thread's own context back however Create ends.
class KeepCurrent {
public:
    KeepCurrent() : previous_(CurrentWgl()) {}
    ~KeepCurrent() { RestoreWgl(previous_); }

private:
    WglCurrent previous_;
};

}  // namespace

WglCurrent CurrentWgl() { return {wglGetCurrentContext(), wglGetCurrentDC()}; }

void RestoreWgl(const WglCurrent& previous) {
    if (previous.context != nullptr)
        wglMakeCurrent(static_cast<HDC>(previous.dc), static_cast<HGLRC>(previous.context));
    else
        wglMakeCurrent(nullptr, nullptr);
}

WglContext::~WglContext() {
    if (context_) {
        if (wglGetCurrentContext() == static_cast<HGLRC>(context_)) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
    }
    if (window_ == nullptr) return;
    // Only the window's own thread may destroy it. From another thread it is asked to close
    // (Windows' window procedure destroys it when its thread next looks at its messages);
    // at the latest it goes when its thread ends.
    if (GetCurrentThreadId() == thread_)
        DestroyWindow(static_cast<HWND>(window_));
    else if (WindowUsable())
        PostMessageA(static_cast<HWND>(window_), WM_CLOSE, 0, 0);
}

bool WglContext::WindowUsable() const {
    // A window handle can be handed out again once its window is gone: the thread must match too.
    HWND window = static_cast<HWND>(window_);
    return window != nullptr && IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == thread_;
}

bool WglContext::MakeWindow(std::string* error) {
    if (!RegisterWindowClass(error)) return false;
    // Never shown: whoever draws in the context draws into framebuffer objects.
    HWND window = CreateWindowExA(0, kWindowClass, "Quor Vantor GL", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                                  nullptr, ThisModule(), nullptr);
    if (!window) return Fail(error, "no hidden window for the context (no desktop to make it on): CreateWindowEx");
    HDC dc = GetDC(window);
    if (!dc) {
        const bool failed = Fail(error, "GetDC");
        DestroyWindow(window);
        return failed;
    }
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    const int format = pixelFormat_ != 0 ? pixelFormat_ : ChoosePixelFormat(dc, &pfd);
    std::string failure;
    if (format == 0) {
        Fail(&failure, "ChoosePixelFormat (no OpenGL pixel format)");
    } else if (!DescribePixelFormat(dc, format, sizeof pfd, &pfd)) {
        Fail(&failure, "DescribePixelFormat");
    } else if ((pfd.dwFlags & PFD_GENERIC_FORMAT) && !(pfd.dwFlags & PFD_GENERIC_ACCELERATED)) {
        // Windows' own software renderer stops at OpenGL 1.1: what a remote desktop session or a
        // machine without a graphics driver offers.
        failure = "no OpenGL driver: only Windows' GDI renderer (OpenGL 1.1) is offered, as in a remote desktop "
                  "session or without a graphics driver";
    } else if (!SetPixelFormat(dc, format, &pfd)) {
        Fail(&failure, "SetPixelFormat");
    }
    if (!failure.empty()) {
        if (error) *error = failure;
        DestroyWindow(window);
        return false;
    }
    window_ = window;
    dc_ = dc;
    thread_ = GetCurrentThreadId();
    pixelFormat_ = format;
    return true;
}

bool WglContext::Create(std::string* error) {
    if (!MakeWindow(error)) return false;
    HDC dc = static_cast<HDC>(dc_);
    KeepCurrent keep;

    // wglCreateContextAttribsARB is only reachable through a current legacy context.
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy) return Fail(error, "wglCreateContext (no OpenGL driver for this pixel format)");
    if (!wglMakeCurrent(dc, legacy)) {
        wglDeleteContext(legacy);
        return Fail(error, "wglMakeCurrent (legacy context)");
    }
    auto createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglCreateContextAttribsARB")));
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB, 4,
        WGL_CONTEXT_MINOR_VERSION_ARB, 1,
        WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
        0,
    };
    SetLastError(0);  // drivers set ERROR_INVALID_VERSION_ARB or ERROR_INVALID_PROFILE_ARB, some nothing
    HGLRC core = createContextAttribs ? createContextAttribs(dc, nullptr, attributes) : nullptr;
    const DWORD coreError = GetLastError();
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (!createContextAttribs) {
        if (error) *error = "the OpenGL driver has no wglCreateContextAttribsARB (it predates OpenGL 3.2)";
        return false;
    }
    if (!core) {
        if (error)
            *error = "the OpenGL driver cannot make an OpenGL 4.1 core context: wglCreateContextAttribsARB failed" +
                     (coreError != 0 ? " (Windows error " + std::to_string(coreError) + ")" : std::string());
        return false;
    }
    context_ = core;
    return true;
}

bool WglContext::MakeCurrent(std::string* error) {
    if (context_ == nullptr) {
        if (error) *error = "no context";
        return false;
    }
    if (!WindowUsable()) {
        // The thread that made the window has ended: a new one on this thread, same pixel format.
        window_ = nullptr;
        dc_ = nullptr;
        if (!MakeWindow(error)) return false;
    }
    if (!wglMakeCurrent(static_cast<HDC>(dc_), static_cast<HGLRC>(context_))) return Fail(error, "wglMakeCurrent");
    return LoadGlOnce(error);
}

std::string WglContext::Describe() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
}

}  // namespace qvhost
