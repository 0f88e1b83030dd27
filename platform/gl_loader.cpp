#include "platform/gl_loader.h"

#include "platform/gl.h"
#include "platform/os.h"

namespace platform {
namespace {

bool LoadGLEntryPoints() {
    glewExperimental = GL_TRUE;  // core profiles hide the extension string GLEW looks at
    const GLenum result = glewInit();
    // glewInit may leave GL_INVALID_ENUM behind on core profiles.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (result == GLEW_OK)
        return true;
#if defined(GLEW_ERROR_NO_GLX_DISPLAY)
    // A GLX build of GLEW loads every entry point and then fails to find a GLX display
    // under EGL; that is only success when no GLX context is in use.
    if (result == GLEW_ERROR_NO_GLX_DISPLAY && !GLXContextCurrent())
        return true;
#endif
    return false;
}

}  // namespace

bool InitGLLoaderOnce() {
    static const bool loaded = LoadGLEntryPoints();
    return loaded;
}

}  // namespace platform
