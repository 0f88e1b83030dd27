#include "obs/graphics_support.h"

#include <obs-module.h>

#include "platform/gl.h"

namespace qvobs {
namespace {

bool LoadEntryPoints() {
    glewExperimental = GL_TRUE;  // core profiles hide the extension string GLEW looks at
    const GLenum result = glewInit();
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Debian's GLEW is built for GLX: under OBS's EGL context it loads every entry point and then
    // finds no GLX display. What counts is whether the functions are there.
    return (result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY) && glBlitFramebuffer != nullptr && glBindSampler != nullptr;
}

bool Decide() {
    if (gs_get_device_type() != GS_DEVICE_OPENGL) {
        blog(LOG_WARNING,
             "[quor-vantor] OBS draws with Direct3D here: Quor Vantor and Quor Alpha pass the picture through. "
             "Switch the renderer to OpenGL in Settings > Advanced and restart OBS.");
        return false;
    }
    if (!LoadEntryPoints()) {
        blog(LOG_WARNING, "[quor-vantor] the OpenGL entry points did not load: the filters pass the picture through");
        return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 4 || (major == 4 && minor < 1)) {
        blog(LOG_WARNING,
             "[quor-vantor] OBS's OpenGL context is %d.%d; the filters need OpenGL 4.1 core and pass the picture "
             "through. Update the graphics driver.",
             major, minor);
        return false;
    }
    blog(LOG_INFO, "[quor-vantor] drawing in OBS's OpenGL %d.%d context (%s)", major, minor,
         reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

}  // namespace

bool GraphicsSupportsPlugins() {
    static const bool supported = Decide();
    return supported;
}

}  // namespace qvobs
