/*
 * Measures what the frei0r filter adds to the effect's own frame by timing both on the same
 * walking sample, in this process and in alternating order. The effect gets its input as textures
 * and the filter as pictures in memory, with the same frame number giving both the same host time.
 * After a few untimed frames each round yields one time for either side, and medians over the
 * rounds are printed. Without QV_FREI0R_PATH only a stub is built, which reports that the filter
 * is missing.
 */
#include "bench/frei0r_run.h"

#include <time.h>

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fail.h"
#include "bench/plugin_setup.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "testhost/animated_sample.h"
#include "host/egl_context.h"
#include "host/plugin_host.h"
#ifdef QV_FREI0R_PATH
#include "frei0r/frei0r_library.h"
#endif

namespace qvbench {
namespace {

constexpr Size kSize{1920, 1080};
constexpr double kFps = 10.0;  // the walk's rate (bench/scenario_input.h)
constexpr int kWalkFrames = 10;

}  // namespace

#ifndef QV_FREI0R_PATH
int RunFrei0r(const Options&) { return Fail("the frei0r filter is not built (frei0r.h missing)"); }
#else
int RunFrei0r(const Options& o) {
    // Both follow the host clock; the filter asks for it anyway.
    setenv("FX_DEMO_CLOCK", "1", 1);
    // Both sides are timed on this one clock, so their times can be subtracted from each other.
    const clockid_t frameClock = o.singleThread ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC;

    qvhost::HeadlessGL gl;
    qvhost::PluginHost host;
    DirectEntry entry;
    if (const int failed = SetUpPlugin(o.plugin, "", gl, host, entry)) return failed;
    std::string error;
    std::unique_ptr<qvhost::PluginInstance> effect = host.Instantiate(kSize.width, kSize.height, &error);
    const ScenarioInput walk = ScenarioInput::Create(Motion::Walk, kSize);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kSize.width, kSize.height);
    if (!effect || !walk.Valid() || !target.Valid()) return Fail("cannot set up the effect's frame: " + error);

    const qvfrei0r::Frei0rApi filter = qvfrei0r::LoadFrei0r(o.frei0r, &error);
    if (!filter.ready) return Fail(o.frei0r + ": " + error);
    f0r_instance_t instance = filter.construct(kSize.width, kSize.height);
    if (instance == nullptr) return Fail("f0r_construct failed at 1920x1080");
    // The walk as a frei0r host holds it, played forward and back like the textures.
    std::vector<qvhost::Image> frames;
    for (int n = 0; n < kWalkFrames; ++n) frames.push_back(qvtesthost::MakeAnimatedSample(kSize.width, kSize.height, n, kFps));
    std::vector<uint32_t> out(static_cast<size_t>(kSize.width) * kSize.height);

    // The clock calls are inside the timed span, and glFinish makes it last until the drawing is
    // done. A failed frame returns -1, which no real time can be.
    auto effectFrame = [&](int n) {
        const double t0 = Seconds(frameClock);
        entry.FeedClock(effect->Id(), n, kFps);
        const bool ok = entry.Frame(effect->Id(), walk.Frame(n), target);
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };
    auto filterFrame = [&](int n) {
        // Ten pictures played there and back repeat every 18 frames without showing either end
        // twice: n = 9 takes picture 9, n = 10 takes 18 - 10 = 8, n = 17 takes 1 and n = 18 starts
        // again at 0.
        const int k = n % (2 * kWalkFrames - 2);
        const qvhost::Image& in = frames[static_cast<size_t>(k < kWalkFrames ? k : 2 * kWalkFrames - 2 - k)];
        const double t0 = Seconds(frameClock);
        filter.update(instance, n / kFps, reinterpret_cast<const uint32_t*>(in.rgba.data()), out.data());
        return Seconds(frameClock) - t0;
    };

    // First frames include one-time set-up work that would distort the times. The timed rounds go
    // on from this frame number, so the host time keeps moving forward.
    const int warmup = 3;
    for (int n = 0; n < warmup; ++n) {
        effectFrame(n);
        filterFrame(n);
    }
    std::vector<double> effectTimes, filterTimes;
    for (int r = 0; r < o.frames; ++r) {
        const int n = warmup + r;
        // Taking turns at going first keeps any gain or loss from running second from falling on
        // one side only.
        if (r % 2 == 0) {
            effectTimes.push_back(effectFrame(n));
            filterTimes.push_back(filterFrame(n));
        } else {
            filterTimes.push_back(filterFrame(n));
            effectTimes.push_back(effectFrame(n));
        }
        // Stops before the -1 of a failed frame can enter the median.
        if (effectTimes.back() < 0) return Fail("the effect's frame failed");
    }
    filter.destruct(instance);
    effect.reset();

    const double e = Median(effectTimes), f = Median(filterTimes);
    std::vector<double> differences;  // each round's pair, so drift between rounds cancels
    for (size_t r = 0; r < effectTimes.size(); ++r) differences.push_back(filterTimes[r] - effectTimes[r]);
    // Not the same as f - e: effect times 100, 120, 110 and filter times 105, 126, 114 have
    // medians 110 and 114, 4 apart, while the differences 5, 6, 4 have the median 5.
    const double d = Median(differences);
    std::printf("frei0r filter at %dx%d (%s clock, median of %d rounds, order alternating)\n", kSize.width,
                kSize.height, o.singleThread ? "process CPU" : "wall", o.frames);
    std::printf("  effect frame (FFGL host, texture on the GPU)  %8.1f ms\n", e * 1e3);
    std::printf("  f0r_update (upload, frame, read back)         %8.1f ms\n", f * 1e3);
    std::printf("  minimum: effect %.1f ms, f0r_update %.1f ms\n", Minimum(effectTimes) * 1e3,
                Minimum(filterTimes) * 1e3);
    // Noise can make the difference negative, hence the printed sign; the share is relative to the
    // effect's median and reads 0 when that is not positive.
    std::printf("  the filter's own cost (median of the rounds' differences): %+.1f ms, %+.1f %% of the effect's frame\n",
                d * 1e3, e > 0 ? d / e * 100.0 : 0.0);
    return 0;
}
#endif

}  // namespace qvbench
