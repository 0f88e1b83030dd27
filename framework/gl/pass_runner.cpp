#include "framework/gl/pass_runner.h"

void ClearTarget(const RenderTarget& target, const Viewport& hostViewport) {
    {
        ffglex::ScopedFramebufferBinding framebuffer(target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    hostViewport.Apply();
}
