// qv-tsan-canary: faults of our own that the ThreadSanitizer leg must catch with Mesa's driver
// loaded and busy and the leg's suppressions in force (scripts/test-threads.sh runs each case
// and fails unless ThreadSanitizer reports it), so that the suppressions for Mesa's internals
// can never hide a fault of the plug-in's, the filter's or a host's.
//   qv-tsan-canary destroy-held   a mutex of ours destroyed while held, around GL calls
//   qv-tsan-canary race           two render threads counting frames in one unguarded int
// Exit 0 when the case ran and nothing stopped it (a canary that did not sing), 2 on misuse.
#define GLEW_NO_GLU
#include <GL/glew.h>
#include <pthread.h>

#include <cstdio>
#include <string>
#include <thread>

#include "host/egl_context.h"

namespace {

// Clears and reads back a small framebuffer: llvmpipe's rasteriser threads and fences run.
bool Draw(qvhost::HeadlessGL& gl, qvhost::HeadlessGL::ContextId context) {
    std::string error;
    if (!gl.MakeCurrent(context, &error)) {
        std::fprintf(stderr, "qv-tsan-canary: %s\n", error.c_str());
        return false;
    }
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixels[16 * 16 * 4];
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return gl.ReleaseCurrent() && pixels[0] == 64;
}

int frameCount = 0;  // the unguarded counter of the race case

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "destroy-held" && which != "race") {
        std::fprintf(stderr, "usage: %s destroy-held|race\n", argv[0]);
        return 2;
    }
    qvhost::HeadlessGL gl;
    std::string error;
    const qvhost::HeadlessGL::ContextId contexts[2] = {gl.CreateContext(&error), gl.CreateContext(&error)};
    if (contexts[0] < 0 || contexts[1] < 0 || !Draw(gl, contexts[0]) || !Draw(gl, contexts[1])) {
        std::fprintf(stderr, "qv-tsan-canary: no GL context: %s\n", error.c_str());
        return 1;
    }
    if (which == "destroy-held") {
        pthread_mutex_t* lock = new pthread_mutex_t;
        pthread_mutex_init(lock, nullptr);
        pthread_mutex_lock(lock);
        Draw(gl, contexts[0]);
        pthread_mutex_destroy(lock);  // the fault: still held
        delete lock;
    } else {
        auto render = [&](int s) {
            // The fault: both threads count, no lock. Counted before drawing, so that no lock
            // taken inside the driver orders the two threads' first counts.
            for (int n = 0; n < 3; ++n) {
                ++frameCount;
                Draw(gl, contexts[s]);
            }
        };
        std::thread first(render, 0), second(render, 1);
        first.join();
        second.join();
    }
    std::printf("qv-tsan-canary: %s ran to the end (%d frames counted)\n", which.c_str(), frameCount);
    return 0;
}
