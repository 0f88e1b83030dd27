/*
 * Paints one texture into a rectangle of the window with a small shader program. FitInside works
 * out a centred rectangle from an area and the picture's size, Create builds the program and
 * vertex array, and Draw clears the window and paints the quad. Create must succeed before Draw,
 * and both, like the destructor, need the GL context current.
 */
#include "tools/live/live_view.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>

#include "media/gl_program.h"
#include "tools/live/view_shaders.h"

namespace qvlive {

// Cross-multiplying compares the aspects without rounding: 1920x1080 in 1000x600 gives 1080000 <=
// 1152000, so the width fills, the height is 562 and 19 pixels stay below. An empty area or
// picture gives a zero size, for which Draw only clears.
ViewRect FitInside(const ViewRect& area, int pictureWidth, int pictureHeight) {
    if (area.width <= 0 || area.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {area.x, area.y, 0, 0};
    ViewRect r;
    if (static_cast<long>(area.width) * pictureHeight <= static_cast<long>(area.height) * pictureWidth) {
        r.width = area.width;
        r.height = std::max(1, static_cast<int>(static_cast<long>(area.width) * pictureHeight / pictureWidth));
    } else {
        r.height = area.height;
        r.width = std::max(1, static_cast<int>(static_cast<long>(area.height) * pictureWidth / pictureHeight));
    }
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

LiveView::~LiveView() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool LiveView::Create(std::string* error) {
    program_ = qvmedia::BuildProgram(kViewVertexShader, kViewFragmentShader, "view", error);
    if (!program_) return false;
    rectLocation_ = glGetUniformLocation(program_, "uRect");
    checkerLocation_ = glGetUniformLocation(program_, "uChecker");
    outputLocation_ = glGetUniformLocation(program_, "uOutput");
    glGenVertexArrays(1, &vao_);
    return true;
}

void LiveView::Draw(FFGLuint texture, const ViewRect& rect, int windowWidth, int windowHeight, bool checker) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.11f, 0.11f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Put back before the early return, so that an empty rectangle leaves the default clear colour
    // too.
    glClearColor(0, 0, 0, 0);
    if (rect.width <= 0 || rect.height <= 0) return;
    const float w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
    glUseProgram(program_);
    // Window pixels to clip space: x 200, width 400 in an 800 wide window gives -0.5 to 0.5.
    glUniform4f(rectLocation_, 2.0f * rect.x / w - 1.0f, 2.0f * rect.y / h - 1.0f, 2.0f * (rect.x + rect.width) / w - 1.0f,
                2.0f * (rect.y + rect.height) / h - 1.0f);
    glUniform1i(checkerLocation_, checker ? 1 : 0);
    glUniform1i(outputLocation_, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A core profile draws nothing without a vertex array bound, even one with no attributes.
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace qvlive
