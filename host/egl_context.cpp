/*
 * Opens an EGL display, creates OpenGL 4.1 core contexts on it and makes them current without a
 * surface. CreateContext opens the display on first use and appends a slot; the slot's index is
 * the id that the other methods take, and slots stay in place after DestroyContext so that ids
 * never shift. Each successful InitialiseDisplay is paid back by one ReleaseDisplay, on a rejected
 * device or in the destructor. contexts_ has no lock, so calls that add or destroy contexts must
 * not overlap other calls on the same object.
 */
#include "host/egl_context.h"

#include "host/address_sanitizer.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#include <GL/glx.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace qvhost {
namespace {

// Call it straight after the failing EGL call: eglGetError reports the calling thread's latest
// error and resets it. EGL_BAD_MATCH, for example, ends the text with "(EGL error 0x3009)".
std::string EglErrorText(const char* what) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// EGL hands out one display per platform and device, and a terminate ends it for everyone:
// count the HeadlessGL objects using each and terminate with the last one. The lock keeps an
// initialise on one thread from meeting the last user's terminate on another.
std::mutex gDisplayMutex;
std::map<void*, int> gDisplayUsers;

bool InitialiseDisplay(EGLDisplay display) {
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    EGLint major = 0, minor = 0;
    // Initialising an open display again succeeds and changes nothing, so a second user only
    // raises the count. A failure is not counted, and the caller must not release it.
    if (!eglInitialize(display, &major, &minor)) return false;
    ++gDisplayUsers[display];
    return true;
}

// Needs a matching successful InitialiseDisplay. With two users the count goes from 2 to 1 and the
// display stays open; at 0 the last user's `terminate` alone decides whether it closes.
void ReleaseDisplay(EGLDisplay display, bool terminate) {
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (--gDisplayUsers[display] == 0) {
        gDisplayUsers.erase(display);
        if (terminate) eglTerminate(display);
    }
}

// Used for both the device probe and the real contexts, so a device that passes the probe has been
// asked for the same version and profile.
const EGLint kContextAttributes[] = {
    EGL_CONTEXT_MAJOR_VERSION, 4,
    EGL_CONTEXT_MINOR_VERSION, 1,
    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
    EGL_NONE,
};

// A terminate unloads Mesa's driver: under AddressSanitizer the display stays open until exit
// (host/address_sanitizer.h says why).
constexpr bool kTerminateDisplay = !kAddressSanitizer;

}  // namespace

void* CurrentContextKey() {
    if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT) return egl;
    return glXGetCurrentContext();
}

HeadlessGL::~HeadlessGL() {
    if (display_ == nullptr) return;
    EGLDisplay display = display_;
    bool oursCurrent = false;
    // Only a context of this object is unbound; one that belongs to other code stays current on
    // this thread. Without the unbinding, EGL would put off the destruction until the context is
    // no longer current.
    for (Slot& slot : contexts_) oursCurrent |= slot.context != nullptr && eglGetCurrentContext() == slot.context;
    if (oursCurrent) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (Slot& slot : contexts_) {
        if (slot.context) eglDestroyContext(display, slot.context);
    }
    ReleaseDisplay(display, kTerminateDisplay && terminate_ == Terminate::WithLastUser);
}

// The first hardware EGL device whose display initialises and makes an OpenGL 4.1 core
// context. Mesa lists its software renderer as a device too: that one is left to the
// surfaceless platform.
bool HeadlessGL::OpenDeviceDisplay() {
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto deviceString =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (queryDevices == nullptr || deviceString == nullptr || getPlatformDisplay == nullptr) return false;
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (!queryDevices(8, devices, &count)) return false;
    for (EGLint i = 0; i < count; ++i) {
        const char* extensions = deviceString(devices[i], EGL_EXTENSIONS);
        if (extensions != nullptr && std::strstr(extensions, "EGL_MESA_device_software") != nullptr) continue;
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (display == EGL_NO_DISPLAY || !InitialiseDisplay(display)) continue;
        EGLContext probe = EGL_NO_CONTEXT;
        // Initialising does not prove that the driver can make this context, so one is made and
        // destroyed at once. On success the display's count is kept for the destructor to give
        // back.
        if (eglBindAPI(EGL_OPENGL_API))
            probe = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttributes);
        if (probe != EGL_NO_CONTEXT) {
            eglDestroyContext(display, probe);
            display_ = display;
            displayKind_ = "EGL device";
            return true;
        }
        ReleaseDisplay(display, kTerminateDisplay && terminate_ == Terminate::WithLastUser);
    }
    return false;
}

bool HeadlessGL::OpenDisplay(std::string* error) {
    if (display_ != nullptr) return true;
    if (displays_ == Displays::GpuFirst && OpenDeviceDisplay()) return true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        SetError(error, "eglGetPlatformDisplayEXT is not available (EGL_EXT_platform_base missing)");
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        SetError(error, EglErrorText("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)") +
                            "; are libegl-mesa0 and libgl1-mesa-dri installed?");
        return false;
    }
    if (!InitialiseDisplay(display)) {
        SetError(error, EglErrorText("eglInitialize"));
        return false;
    }
    // Set only after a successful initialise: a non-null display_ means this object holds one
    // count.
    display_ = display;
    displayKind_ = "Mesa surfaceless";
    return true;
}

HeadlessGL::ContextId HeadlessGL::CreateContext(std::string* error, ContextId shareWith) {
    if (!OpenDisplay(error)) return -1;
    EGLContext share = EGL_NO_CONTEXT;
    // Any negative id means no sharing. With contexts 0 and 1 made, 2 is refused, and so is 0 once
    // it has been destroyed.
    if (shareWith >= 0) {
        if (shareWith >= static_cast<int>(contexts_.size()) || contexts_[shareWith].context == nullptr) {
            SetError(error, "CreateContext: no context " + std::to_string(shareWith) + " to share with");
            return -1;
        }
        share = contexts_[shareWith].context;
    }
    // The bound API is per thread and starts as OpenGL ES, so it is set before each creation; a
    // new thread would otherwise ask for an ES context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        SetError(error, EglErrorText("eglBindAPI(EGL_OPENGL_API)"));
        return -1;
    }
    // Surfaceless contexts need no config (EGL_KHR_no_config_context).
    EGLContext context = eglCreateContext(display_, EGL_NO_CONFIG_KHR, share, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        // The error is read before eglReleaseThread below, which resets the thread's EGL state.
        SetError(error, EglErrorText("eglCreateContext (OpenGL 4.1 core, no config)"));
        // After Mesa refuses the context, the thread's EGL state has been seen freed twice when
        // the thread ends (GStreamer's streaming thread, going on without the context: about
        // one run in three aborted); handing it back now avoids that. Not when the thread has
        // a context of its own current, which this would unbind.
        if (eglGetCurrentContext() == EGL_NO_CONTEXT) eglReleaseThread();
        return -1;
    }
    // Emptied slots are not reused: after making 0 and 1 and destroying 0, the next id is 2.
    contexts_.push_back(Slot{context});
    return static_cast<ContextId>(contexts_.size() - 1);
}

bool HeadlessGL::MakeCurrent(ContextId id, std::string* error) {
    if (id < 0 || id >= static_cast<int>(contexts_.size()) || contexts_[id].context == nullptr) {
        SetError(error, "MakeCurrent: no context " + std::to_string(id));
        return false;
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, contexts_[id].context)) {
        SetError(error, EglErrorText("eglMakeCurrent (no surface)"));
        return false;
    }
    // The context must be current before GLEW can load. If loading fails the result is false, but
    // the context stays current.
    return LoadGlFunctionsOnce(error);
}

bool HeadlessGL::ReleaseCurrent() {
    if (display_ == nullptr) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool HeadlessGL::DestroyContext(ContextId id) {
    if (id < 0 || id >= static_cast<int>(contexts_.size()) || contexts_[id].context == nullptr) return false;
    if (eglGetCurrentContext() == contexts_[id].context) ReleaseCurrent();
    const bool ok = eglDestroyContext(display_, contexts_[id].context) == EGL_TRUE;
    // Cleared even when EGL reports failure, so a second destroy of this id returns false without
    // reaching EGL.
    contexts_[id].context = nullptr;
    return ok;
}

HeadlessGL::ContextId HeadlessGL::CreateAndMakeCurrent(std::string* error) {
    const ContextId id = CreateContext(error);
    if (id < 0 || !MakeCurrent(id, error)) return -1;
    return id;
}

HeadlessGL::ContextId HeadlessGL::Current() const {
    const EGLContext current = eglGetCurrentContext();
    // A destroyed slot holds null, as does EGL_NO_CONTEXT; the first test keeps such a slot from
    // matching when nothing is current.
    for (size_t i = 0; i < contexts_.size(); ++i)
        if (current != EGL_NO_CONTEXT && contexts_[i].context == current) return static_cast<ContextId>(i);
    return -1;
}

void* HeadlessGL::NativeContext(ContextId id) const {
    if (id < 0 || id >= static_cast<int>(contexts_.size())) return nullptr;
    return contexts_[id].context;
}

std::string HeadlessGL::Describe() const {
    // glGetString needs a current context. Only EGL is asked, so a current GLX context still gives
    // "no current context".
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return "no current context";
    const GLubyte* version = glGetString(GL_VERSION);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    return std::string("OpenGL ") + (version ? reinterpret_cast<const char*>(version) : "?") + " on " +
           (renderer ? reinterpret_cast<const char*>(renderer) : "?");
}

}  // namespace qvhost
