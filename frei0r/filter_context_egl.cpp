// The filter's context on Linux: a headless EGL context (host/egl_context.h), on the first
// hardware EGL device, else Mesa's surfaceless platform. A GLX context current on the calling
// thread steps aside for the call (frei0r/glx_current.h).
#include "frei0r/filter_context.h"

#include <EGL/egl.h>

#include "host/egl_context.h"
#include "frei0r/glx_current.h"

namespace qvfrei0r {
namespace {

class EglFilterContext final : public FilterContext {
public:
    bool Make(std::string* error) {
        context_ = gl_.CreateContext(error);
        return context_ >= 0;
    }

protected:
    bool Enter(std::string* error) override {
        display_ = eglGetCurrentDisplay();
        draw_ = eglGetCurrentSurface(EGL_DRAW);
        read_ = eglGetCurrentSurface(EGL_READ);
        previous_ = eglGetCurrentContext();
        if (!glx_.Release(error)) return false;
        return gl_.MakeCurrent(context_, error);
    }
    void Leave() override {
        if (previous_ != EGL_NO_CONTEXT)
            eglMakeCurrent(display_, draw_, read_, previous_);
        else if (eglGetCurrentContext() == gl_.NativeContext(context_))
            gl_.ReleaseCurrent();
        glx_.Restore();
    }

private:
    qvhost::HeadlessGL gl_{qvhost::HeadlessGL::Displays::GpuFirst, qvhost::HeadlessGL::Terminate::Never};
    qvhost::HeadlessGL::ContextId context_ = -1;
    // The calling thread's context as Enter found it.
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface draw_ = EGL_NO_SURFACE, read_ = EGL_NO_SURFACE;
    EGLContext previous_ = EGL_NO_CONTEXT;
    GlxCurrent glx_;
};

}  // namespace

std::unique_ptr<FilterContext> FilterContext::Create(std::string* error) {
    auto context = std::make_unique<EglFilterContext>();
    if (!context->Make(error)) return nullptr;
    return context;
}

}  // namespace qvfrei0r
