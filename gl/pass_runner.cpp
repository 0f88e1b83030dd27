/*
 * Clears colour buffers without disturbing host state: the clear colour is saved and put back
 * around the clear, and ClearTarget reapplies the host viewport once its framebuffer guard has
 * ended.
 */
#include "gl/pass_runner.h"

void ClearTarget(const RenderTarget& target, const Viewport& hostViewport, ClearColour colour) {
    {
        ffglex::ScopedFramebufferBinding framebuffer(target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        ClearBoundFramebuffer(colour);
    }
    hostViewport.Apply();
}

void ClearBoundFramebuffer(ClearColour colour) {
    GLfloat hostClearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, hostClearColour);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(hostClearColour[0], hostClearColour[1], hostClearColour[2], hostClearColour[3]);
}
