#include "host/wgl_context.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#include <GL/wglew.h>

#include <map>
#include <mutex>

#include "host/gl_loader.h"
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

// The hidden windows contexts are made current on: one per thread and pixel format, shared by
// every context used on that thread. Only a window's own thread may destroy it, and Windows
// does when the thread ends; so a window is never made per context (a context ended on another
// thread could only ask its window to close, and threads that never read their messages never
// do: the windows piled up). A thread id seen again after its thread ended finds its old
// window gone and gets a new one.
struct ThreadWindow {
    HWND window = nullptr;
    HDC dc = nullptr;
};
std::mutex gWindowsMutex;
std::map<std::pair<DWORD, int>, ThreadWindow> gWindows;  // by thread and pixel format
int gChosenFormat = 0;  // the pixel format every context asks for, once chosen

bool Usable(const ThreadWindow& w, DWORD thread) {
    return w.window != nullptr && IsWindow(w.window) && GetWindowThreadProcessId(w.window, nullptr) == thread;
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
    // The window is the thread's (ThreadWindow), not the context's: it stays for the next.
}

bool WglContext::WindowUsable() const {
    // A window handle can be handed out again once its window is gone: the thread must match too.
    return Usable({static_cast<HWND>(window_), static_cast<HDC>(dc_)}, thread_);
}

bool WglContext::MakeWindow(std::string* error) {
    if (!RegisterWindowClass(error)) return false;
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    if (pixelFormat_ == 0) pixelFormat_ = gChosenFormat;
    if (pixelFormat_ != 0) {
        const auto found = gWindows.find({thread, pixelFormat_});
        if (found != gWindows.end() && Usable(found->second, thread)) {
            window_ = found->second.window;
            dc_ = found->second.dc;
            thread_ = thread;
            return true;
        }
    }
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
    gWindows[{thread, format}] = ThreadWindow{window, dc};  // any older one of this key is gone
    if (gChosenFormat == 0) gChosenFormat = format;
    window_ = window;
    dc_ = dc;
    thread_ = thread;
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
        // Another thread's window (or one whose thread has ended): this thread's own, same
        // pixel format.
        window_ = nullptr;
        dc_ = nullptr;
        if (!MakeWindow(error)) return false;
    }
    if (!wglMakeCurrent(static_cast<HDC>(dc_), static_cast<HGLRC>(context_))) return Fail(error, "wglMakeCurrent");
    return LoadGlFunctionsOnce(error);
}

std::string WglContext::Describe() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
}

}  // namespace qvhost
