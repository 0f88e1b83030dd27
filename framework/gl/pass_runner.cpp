/*
 * Clears a whole render target inside a scoped framebuffer binding, then reapplies the host's
 * viewport once that binding has ended.
 */
#include "framework/gl/pass_runner.h"

void ClearTarget(const RenderTarget& target, const Viewport& hostViewport, ClearColour colour) {
    {
        ffglex::ScopedFramebufferBinding framebuffer(target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    hostViewport.Apply();
}
