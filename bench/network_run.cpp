/*
 * Compares the cost of the person network, run alone in four variants, with a whole frame of the
 * plug-in on the same 1920x1080 walking picture. RunNetwork sets up the plug-in and the networks
 * in one GL context, warms them up, then times them in interleaved rounds and prints medians,
 * minimums and ratios. A second pass splits the time of the first two variants by kind of pass.
 * The time lists, the networks, the masks and the table of runs are tied together by index, so
 * their order matters.
 */
#include "bench/network_run.h"

#include <time.h>

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fail.h"
#include "bench/plugin_setup.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "gl/render_target.h"
#include "host/egl_context.h"
#include "host/plugin_host.h"
#include "segmentation/person_network.h"

namespace qvbench {
namespace {

constexpr Size kSize{1920, 1080};
constexpr double kFps = 10.0;  // the walk's rate (bench/scenario_input.h)

struct ModelRun {
    const char* name;
    segmentation::NetworkModel model;
    segmentation::ActivationPrecision precision;
    segmentation::NetworkCrop crop;
};

}  // namespace

int RunNetwork(const Options& o) {
    // With --single-thread the process CPU clock is used, which leaves out time given to other
    // processes; otherwise the wall clock.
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

    // The square model on the middle square of the picture, the landscape one on all of it.
    const float side = static_cast<float>(kSize.height) / kSize.width;
    // Float activations (the default), then half-float ones.
    const segmentation::NetworkCrop middle{0.5f - side / 2, 0.0f, 0.5f + side / 2, 1.0f}, whole{0.0f, 0.0f, 1.0f, 1.0f};
    // The two Float entries must stay first, since the timing by kind at the end takes entries 0
    // and 1 as the default precision.
    const ModelRun runs[] = {
        {"square 256x256", segmentation::NetworkModel::Square, segmentation::ActivationPrecision::Float, middle},
        {"landscape 256x144", segmentation::NetworkModel::Landscape, segmentation::ActivationPrecision::Float, whole},
        {"square, half float", segmentation::NetworkModel::Square, segmentation::ActivationPrecision::Half, middle},
        {"landscape, half float", segmentation::NetworkModel::Landscape, segmentation::ActivationPrecision::Half, whole},
    };
    constexpr size_t kRuns = sizeof(runs) / sizeof(runs[0]);
    std::vector<std::unique_ptr<segmentation::PersonNetwork>> networks;
    std::vector<RenderTarget> masks(kRuns);
    for (size_t k = 0; k < kRuns; ++k) {
        networks.push_back(std::make_unique<segmentation::PersonNetwork>(runs[k].model, runs[k].precision));
        const double t0 = Seconds(CLOCK_MONOTONIC);
        if (!networks[k]->InitGL()) return Fail("the person network does not initialise");
        std::fprintf(stderr, "qv-bench: %s network ready in %.0f ms, %d passes\n", runs[k].name,
                     (Seconds(CLOCK_MONOTONIC) - t0) * 1e3, networks[k]->PassCount());
        // Each mask has the size of its network's input, so the targets differ between the square
        // and the landscape model.
        if (!masks[k].Create(networks[k]->InputWidth(), networks[k]->InputHeight(), GL_RGBA16F))
            return Fail("no mask target");
    }
    // Passes on which part of the texture holds the picture, as used size over allocated size; 1
    // when the two are equal. The cast comes before the division, which would otherwise be done in
    // integers and drop the fraction.
    auto source = [&](int n) {
        const FFGLTextureStruct r = walk.Frame(n).Record();
        return segmentation::NetworkSource{r.Handle, static_cast<float>(r.Width) / r.HardwareWidth,
                                           static_cast<float>(r.Height) / r.HardwareHeight};
    };
    // Feeding the clock is inside the timed stretch here. glFinish makes the reading cover the
    // drawing too, and -1 marks a failed frame.
    auto effectFrame = [&](int n) {
        const double t0 = Seconds(frameClock);
        entry.FeedClock(effect->Id(), n, kFps);
        const bool ok = entry.Frame(effect->Id(), walk.Frame(n), target);
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };
    auto networkRun = [&](size_t k, int n) {
        const double t0 = Seconds(frameClock);
        const bool ok = networks[k]->Run(source(n), runs[k].crop, masks[k].texture);
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };

    const int warmup = 3;
    for (int n = 0; n < warmup; ++n) {
        effectFrame(n);
        for (size_t k = 0; k < kRuns; ++k)
            networkRun(k, n);
    }
    // Interleaved rounds, the order rotating, so that drift hits all alike.
    constexpr int kMeasured = static_cast<int>(kRuns) + 1;
    std::vector<double> times[kMeasured];
    for (int r = 0; r < o.frames; ++r)
        for (int j = 0; j < kMeasured; ++j) {
            // Round 0 runs the slots as 0 1 2 3 4, round 1 as 1 2 3 4 0, so over five rounds each
            // slot takes each place once. All slots of a round get the same picture, numbered on
            // from the warm-up.
            const int which = (r + j) % kMeasured;
            const double t = which == 0 ? effectFrame(warmup + r) : networkRun(static_cast<size_t>(which - 1), warmup + r);
            if (t < 0) return Fail(which == 0 ? "the effect's frame failed" : "a network run failed");
            times[which].push_back(t);
        }

    const double e = Median(times[0]);
    std::printf("person network (%s clock, median of %d interleaved rounds; source 1920x1080)\n",
                o.singleThread ? "process CPU" : "wall", o.frames);
    std::printf("  Quor Vantor default frame 1920x1080   %8.1f ms (min %.1f)\n", e * 1e3, Minimum(times[0]) * 1e3);
    for (size_t k = 0; k < kRuns; ++k) {
        const double t = Median(times[k + 1]);
        std::printf("  network %-20s         %8.1f ms (min %.1f)  %.2fx the effect's frame\n", runs[k].name, t * 1e3,
                    Minimum(times[k + 1]) * 1e3, t / e);
    }

    // The passes by kind (the default precision): glFinish after each, summed over a few runs.
    const int timedRuns = 5;
    // These figures are not comparable with the medians above: waiting after each pass stops the
    // passes from overlapping, so the sum can be larger than a normal run.
    for (size_t k = 0; k < 2; ++k) {
        std::vector<segmentation::PersonNetwork::KindTime> sum, one;
        for (int r = 0; r < timedRuns; ++r) {
            if (!networks[k]->RunTimedByKind(source(r), runs[k].crop, masks[k].texture, &one))
                return Fail("a timed network run failed");
            // The first run supplies the kinds and their pass counts; later runs add only their
            // seconds, matched by position, so each run must list the kinds in the same order. The
            // printed count is therefore that of one run, while the time is divided by the 5 runs:
            // 0.010 s in total prints as 2.00.
            if (sum.empty())
                sum = one;
            else
                for (size_t i = 0; i < one.size(); ++i)
                    sum[i].seconds += one[i].seconds;
        }
        std::printf("  %s passes by kind (glFinish after each pass, mean of %d runs), ms:", runs[k].name, timedRuns);
        for (const auto& t : sum)
            if (t.passes > 0)
                std::printf(" %s %.2f (%d)", t.kind, t.seconds / timedRuns * 1e3, t.passes);
        std::printf("\n");
    }
    // The GL objects of the networks and masks, and then the plug-in's instance, are given up
    // while the context is still there.
    for (size_t k = 0; k < kRuns; ++k) {
        networks[k]->DeInitGL();
        masks[k].Release();
    }
    effect.reset();
    return 0;
}

}  // namespace qvbench
