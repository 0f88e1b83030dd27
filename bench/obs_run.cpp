/*
 * Times two ways of running one frame and reports the gap between them. RunObs sets up one GL
 * context, one loaded plug-in with two instances, and the picture and target they need; the
 * lambdas effectFrame and obsFrame then each draw frame n and return its seconds, or -1 on
 * failure. Both get the same n within a round, so their times can be subtracted pair by pair.
 */
#include "bench/obs_run.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_fail.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_library.h"
#include "obs/frame_copy.h"
#include "obs/gl_state_keeper.h"

namespace qvbench {
namespace {

constexpr Size kSize{1920, 1080};
constexpr double kFps = 10.0;  // the walk's rate (bench/scenario_input.h)

}  // namespace

int RunObs(const Options& o) {
    // Set before the library is loaded, so the value is in place whenever the plug-in reads it.
    setenv("FX_DEMO_CLOCK", "1", 1);  // both instances follow the host clock
    // Process CPU time adds up all threads, so it stands for a frame's duration only when the
    // rasteriser has no worker threads; otherwise the wall clock is used.
    const clockid_t frameClock = o.singleThread ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC;

    qvhost::HeadlessGL gl;
    std::string error;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context: " + error);
    qvhost::PluginLibrary plugin;
    if (!plugin.Load(o.plugin, nullptr, &error)) return Fail(error);
    const FFInstanceID effect = plugin.Instantiate(kSize.width, kSize.height);
    const FFInstanceID filter = plugin.Instantiate(kSize.width, kSize.height);
    const ScenarioInput walk = ScenarioInput::Create(Motion::Walk, kSize);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kSize.width, kSize.height);
    if (effect == nullptr || filter == nullptr || !walk.Valid() || !target.Valid())
        return Fail("cannot set up the frames at 1920x1080");

    // OBS's side: the texrender's sRGB texture and the filter's output texture.
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, kSize.width, kSize.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists; with the default mipmapped minifying filter the texture would be
        // incomplete without this limit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLuint texrender = textures[0], output = textures[1];
    qvobs::FrameCopy copy;

    auto effectFrame = [&](int n) {
        const double t0 = Seconds(frameClock);
        plugin.SetTime(effect, n / kFps);
        target.BindForFrame();
        const bool ok = plugin.ProcessFrame(effect, walk.Frame(n).Record(), target.Framebuffer());
        // GL calls may return before their work is done, so the clock is read only after this
        // wait.
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };
    auto obsFrame = [&](int n) {
        // OBS's drawing of the source into its texrender, not timed.
        glCopyImageSubData(walk.Frame(n).Name(), GL_TEXTURE_2D, 0, 0, 0, 0, texrender, GL_TEXTURE_2D, 0, 0, 0, 0,
                           kSize.width, kSize.height, 1);
        // Waits for the copy, or its work would fall into the time measured below.
        glFinish();
        const double t0 = Seconds(frameClock);
        qvobs::GlStateKeeper keeper;
        // Must come before EnterPluginState, which overwrites the state that Restore puts back at
        // the end.
        keeper.Capture();
        qvobs::GlStateKeeper::EnterPluginState();
        bool ok = copy.Prepare(kSize.width, kSize.height, output);
        plugin.SetTime(filter, n / kFps);
        copy.CopyIn(texrender);
        glBindFramebuffer(GL_FRAMEBUFFER, copy.OutputFramebuffer());
        glViewport(0, 0, kSize.width, kSize.height);
        const FFGLTextureStruct input{kSize.width, kSize.height, kSize.width, kSize.height, copy.InputTexture()};
        // When Prepare has failed the plug-in is not called, but Restore still runs.
        ok = ok && plugin.ProcessFrame(filter, input, copy.OutputFramebuffer());
        keeper.Restore();
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };

    const int warmup = 3;
    for (int n = 0; n < warmup; ++n) {
        effectFrame(n);
        obsFrame(n);
    }
    std::vector<double> effectTimes, obsTimes;
    for (int r = 0; r < o.frames; ++r) {
        // Goes on from the warm-up's frames 0 to 2, so host time keeps rising: round 0 draws n = 3
        // at 0.3 s.
        const int n = warmup + r;
        if (r % 2 == 0) {
            effectTimes.push_back(effectFrame(n));
            obsTimes.push_back(obsFrame(n));
        } else {
            obsTimes.push_back(obsFrame(n));
            effectTimes.push_back(effectFrame(n));
        }
        if (effectTimes.back() < 0 || obsTimes.back() < 0) return Fail("a frame failed");
    }
    plugin.Deinstantiate(effect);
    plugin.Deinstantiate(filter);
    copy.Release();
    glDeleteTextures(2, textures);

    const double e = Median(effectTimes), f = Median(obsTimes);
    std::vector<double> differences;  // each round's pair, so drift between rounds cancels
    // This differs from subtracting the medians: effect 40, 50, 45 and OBS 46, 57, 50 ms give
    // differences 6, 7, 5 with median 6, while the medians 45 and 50 are 5 apart.
    for (size_t r = 0; r < effectTimes.size(); ++r) differences.push_back(obsTimes[r] - effectTimes[r]);
    const double d = Median(differences);
    std::printf("OBS filter at %dx%d (%s clock, median of %d rounds, order alternating)\n", kSize.width, kSize.height,
                o.singleThread ? "process CPU" : "wall", o.frames);
    std::printf("  effect frame (FFGL host, texture on the GPU)        %8.1f ms\n", e * 1e3);
    std::printf("  OBS filter frame (state, copy out of sRGB, frame)   %8.1f ms\n", f * 1e3);
    std::printf("  minimum: effect %.1f ms, OBS filter %.1f ms\n", Minimum(effectTimes) * 1e3, Minimum(obsTimes) * 1e3);
    std::printf("  the filter's own cost (median of the rounds' differences): %+.1f ms, %+.1f %% of the effect's frame\n",
                d * 1e3, e > 0 ? d / e * 100.0 : 0.0);
    return 0;
}

}  // namespace qvbench
