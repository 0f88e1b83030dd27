/*
 * Builds an OpenGL 4.1 core context on a hidden window in two stages: a temporary legacy context
 * supplies the WGL extension function that makes the real one. Window, device context and final
 * context go into members as soon as each exists, so when Create fails midway the destructor still
 * releases what was made. Create leaves the core context current on the calling thread, which
 * GLEW's loading and Describe depend on.
 */
#include "tools/crosscheck/windows/wgl_context.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#include <GL/wglew.h>

#include "platform/windows_api.h"

namespace qvhost {
namespace {

constexpr const char* kWindowClass = "QvWinHostWindow";

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + " failed (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
}

}  // namespace

// Undoes Create in reverse and skips handles still null after a partial Create. The context is
// unbound only if it is the one current on this thread, so another context stays bound.
WglContext::~WglContext() {
    if (context_) {
        if (wglGetCurrentContext() == static_cast<HGLRC>(context_)) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
    }
    if (dc_) ReleaseDC(static_cast<HWND>(window_), static_cast<HDC>(dc_));
    if (window_) DestroyWindow(static_cast<HWND>(window_));
}

bool WglContext::Create(std::string* error) {
    const HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    // CS_OWNDC gives the window one private device context, so the pixel format and GL context
    // stay tied to the same HDC for the window's life.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = module;
    wc.lpszClassName = kWindowClass;
    // The class is not unregistered afterwards, so a second WglContext in the same process finds
    // it present and carries on.
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return Fail(error, "RegisterClass");

    // Never shown: the host draws into its own framebuffer objects.
    HWND window = CreateWindowExA(0, kWindowClass, "qv-winhost", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                  module, nullptr);
    if (!window) return Fail(error, "CreateWindowEx");
    window_ = window;
    HDC dc = GetDC(window);
    if (!dc) return Fail(error, "GetDC");
    dc_ = dc;

    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    // Picks the nearest format on offer, not necessarily these exact bits. It has to be set before
    // wglCreateContext, and Windows lets a window's pixel format be set only once.
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0) return Fail(error, "ChoosePixelFormat");
    if (!SetPixelFormat(dc, format, &pfd)) return Fail(error, "SetPixelFormat");

    // wglCreateContextAttribsARB is only reachable through a current legacy context.
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy) return Fail(error, "wglCreateContext");
    if (!wglMakeCurrent(dc, legacy)) {
        wglDeleteContext(legacy);
        return Fail(error, "wglMakeCurrent (legacy context)");
    }
    auto createContextAttribs =
        reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglCreateContextAttribsARB")));
    // Name and value pairs, ended by the single 0.
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB, 4,
        WGL_CONTEXT_MINOR_VERSION_ARB, 1,
        WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
        0,
    };
    HGLRC core = createContextAttribs ? createContextAttribs(dc, nullptr, attributes) : nullptr;
    // The legacy context goes before either result is tested, so both error returns below have
    // nothing of it left to free.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (!createContextAttribs) return Fail(error, "wglGetProcAddress(wglCreateContextAttribsARB)");
    if (!core) return Fail(error, "wglCreateContextAttribsARB (OpenGL 4.1 core)");
    context_ = core;
    if (!wglMakeCurrent(dc, core)) return Fail(error, "wglMakeCurrent");

    glewExperimental = GL_TRUE;  // core profiles hide the extension string GLEW looks at
    const GLenum glew = glewInit();
    // Empties the GL error queue, since glewInit can leave an error behind on a core profile that
    // a later glGetError would blame on another call.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (glew != GLEW_OK) {
        if (error) *error = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
        return false;
    }
    return true;
}

// glGetString returns null when no context is current; each missing part then prints as "?".
std::string WglContext::Describe() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
}

}  // namespace qvhost
