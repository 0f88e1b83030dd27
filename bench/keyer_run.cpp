/*
 * Times two plug-ins on the same 1920x1080 pictures and prints their medians, minimums and ratios.
 * RunKeyer does the wall-clock part in its own process, with three instances taking turns in one
 * GL context. It then closes that context and, unless the run is GPU only, starts its own program
 * twice with --keyer-child, which leads through RunKeyerChild to StagesChild or NoopChild. The
 * children hand back text: the parent captures one output stream of each and takes the last line
 * with a known prefix, so the prefixes here must match what the children print.
 */
#include "bench/keyer_run.h"

#include <GL/glew.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_fail.h"
#include "bench/child_run.h"
#include "bench/direct_entry.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"

namespace qvbench {
namespace {

constexpr Size kSize{1920, 1080};
// Frames before timing, and at least two seconds of them as the main bench has: the keyer builds
// the network's programs at its first frame and finds the figure within the first few, Quor
// Vantor's temporal passes settle.
constexpr int kWarmUp = 40;
constexpr double kWarmUpSeconds = 2.0;

// One loaded plug-in with one instance at the bench size.
struct Loaded {
    // Declaration order matters: members are destroyed in reverse, so the instance goes before the
    // entry and the host it came from.
    qvhost::PluginHost host;
    DirectEntry entry;
    std::unique_ptr<qvhost::PluginInstance> instance;
    int clock = 0;

    bool Open(const std::string& path, std::string* error) {
        if (!host.Load(path, error))
            return false;
        host.SetStateChecks(false);
        if (!entry.Open(path)) {
            *error = "plugMain not found in " + path;
            return false;
        }
        instance = host.Instantiate(kSize.width, kSize.height, error);
        if (!instance)
            return false;
        instance->SetHostInfo("qv-bench", "1.0");
        return true;
    }
    // One frame; its time on `clock` (with glFinish), -1 on failure.
    double Frame(const qvhost::InputTexture& input, const qvhost::HostFramebuffer& target, clockid_t timer) {
        // The clock is fed before the timer starts, so its cost stays out of the figure. The
        // counter advances even when the frame fails. glFinish has to come before the second
        // reading, otherwise only the submission of the commands would be timed and not the
        // drawing.
        entry.FeedClock(instance->Id(), clock++);
        const double t0 = Seconds(timer);
        const bool ok = entry.Frame(instance->Id(), input, target);
        glFinish();
        return ok ? Seconds(timer) - t0 : -1.0;
    }
};

struct Inputs {
    ScenarioInput walk;
    ScenarioInput still;
    bool Create() {
        walk = ScenarioInput::Create(Motion::Walk, kSize);
        still = ScenarioInput::Create(Motion::Still, kSize);
        return walk.Valid() && still.Valid();
    }
};

// Measures nothing itself and drops the frame times; what counts is the text that appears on
// standard error while the frames run, which RunKeyer captures.
int StagesChild(const Options& opt) {
    std::string error;
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context (stage run): " + error);
    Inputs inputs;
    Loaded alpha;
    if (!inputs.Create()) return Fail("cannot create the input textures (stage run)");
    if (!alpha.Open(opt.alpha, &error)) return Fail(error);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kSize.width, kSize.height);
    // 90 frames: three lines of 30; the last one is read.
    for (int n = 0; n < 90; ++n)
        if (alpha.Frame(inputs.walk.Frame(n), target, CLOCK_MONOTONIC) < 0) return Fail("frame failed (stage run)");
    return 0;
}

// Both plug-ins draw the same picture n in turn, timed on the process CPU clock, which adds up the
// time of all threads of the process. The first 40 rounds are run but not kept: with 100 frames
// asked for, 140 rounds run and the last 100 give the medians.
int NoopChild(const Options& opt) {
    std::string error;
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context (no-op run): " + error);
    Inputs inputs;
    Loaded alpha, vantor;
    if (!inputs.Create()) return Fail("cannot create the input textures (no-op run)");
    if (!alpha.Open(opt.alpha, &error) || !vantor.Open(opt.plugin, &error)) return Fail(error);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kSize.width, kSize.height);
    std::vector<double> alphaCpu, vantorCpu;
    const int frames = CpuFrames(opt);
    for (int n = 0; n < kWarmUp + frames; ++n) {
        const double a = alpha.Frame(inputs.walk.Frame(n), target, CLOCK_PROCESS_CPUTIME_ID);
        const double v = vantor.Frame(inputs.walk.Frame(n), target, CLOCK_PROCESS_CPUTIME_ID);
        if (a < 0 || v < 0) return Fail("frame failed (no-op run)");
        if (n >= kWarmUp) {
            alphaCpu.push_back(a);
            vantorCpu.push_back(v);
        }
    }
    std::printf("cpu ms per frame: alpha %.4f vantor %.4f\n", Median(alphaCpu) * 1e3, Median(vantorCpu) * 1e3);
    return 0;
}

// The last line of `text` that starts with `prefix`, without it ("" when none).
std::string LastLine(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string line, last;
    // rfind with position 0 can match only at the start of the line, so a prefix further along
    // does not count. Later matches overwrite earlier ones, which skips the lines printed while
    // things still settle.
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            last = line.substr(prefix.size());
    return last;
}

}  // namespace

// Only "stages" is compared; every other value ends up in the no-op run.
int RunKeyerChild(const Options& opt) {
    return opt.keyerChild == "stages" ? StagesChild(opt) : NoopChild(opt);
}

int RunKeyer(const Options& opt) {
    std::string error;
    std::string renderer;
    std::vector<double> vantorWalk, alphaWalk, alphaStill;
    {
        // This block ends the plug-ins and the context before the child runs start, so they do not
        // compete with them. The context is declared first and therefore outlives the textures,
        // instances and framebuffer declared after it. The renderer name is copied into a string
        // because it is read again after the block.
        qvhost::HeadlessGL gl;
        if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context: " + error);
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        Inputs inputs;
        // The standing picture gets a keyer instance of its own, so that its frame history and
        // clock are not mixed with those of the walking one.
        Loaded vantor, alpha, alphaOnStill;
        if (!inputs.Create()) return Fail("cannot create the input textures");
        if (!vantor.Open(opt.plugin, &error) || !alpha.Open(opt.alpha, &error) || !alphaOnStill.Open(opt.alpha, &error))
            return Fail(error);
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kSize.width, kSize.height);
        if (!target.Valid()) return Fail("cannot create the host framebuffer");
        std::fprintf(stderr, "qv-bench: keyer: warm-up\n");
        const double warmUpStart = Seconds(CLOCK_MONOTONIC);
        // At least 40 rounds, then more until two seconds have passed, but never over 200. Rounds
        // of 20 ms stop after about 100; rounds of 5 ms stop at 200, after one second.
        for (int n = 0; n < kWarmUp || (Seconds(CLOCK_MONOTONIC) - warmUpStart < kWarmUpSeconds && n < 200); ++n) {
            if (vantor.Frame(inputs.walk.Frame(n), target, CLOCK_MONOTONIC) < 0 ||
                alpha.Frame(inputs.walk.Frame(n), target, CLOCK_MONOTONIC) < 0 ||
                alphaOnStill.Frame(inputs.still.Frame(0), target, CLOCK_MONOTONIC) < 0)
                return Fail("warm-up frame failed");
        }
        std::fprintf(stderr, "qv-bench: keyer: %d timed frames each, interleaved\n", opt.frames);
        for (int n = 0; n < opt.frames; ++n) {
            // The argument reads the counter before Frame advances it, so picture and clock carry
            // the same number and the walk goes on where the warm-up stopped. One frame of each in
            // turn spreads any drift of the machine over all three lists.
            vantorWalk.push_back(vantor.Frame(inputs.walk.Frame(vantor.clock), target, CLOCK_MONOTONIC));
            alphaWalk.push_back(alpha.Frame(inputs.walk.Frame(alpha.clock), target, CLOCK_MONOTONIC));
            alphaStill.push_back(alphaOnStill.Frame(inputs.still.Frame(0), target, CLOCK_MONOTONIC));
        }
    }
    std::string stages, noop;
    if (!opt.gpuOnly) {
        std::fprintf(stderr, "qv-bench: keyer: per-stage run with FX_PASS_TIMES=1\n");
        std::string output;
        if (RunSelf({"qv-bench", "--keyer-child", "stages", "--plugin", opt.plugin, "--alpha", opt.alpha}, "FX_PASS_TIMES",
                    STDERR_FILENO, &output) != 0)
            return Fail("the per-stage run failed:\n" + output);
        stages = LastLine(output, "keyer passes ms: ");
        std::fprintf(stderr, "qv-bench: keyer: CPU run with GALLIUM_NOOP=1 (%d frames)\n", CpuFrames(opt));
        output.clear();
        // The option goes over as given; the child works out its own frame count from it with
        // CpuFrames.
        const std::string cpuFrames = std::to_string(opt.cpuFrames);
        if (RunSelf({"qv-bench", "--keyer-child", "noop", "--plugin", opt.plugin, "--alpha", opt.alpha, "--cpu-frames",
                     cpuFrames},
                    "GALLIUM_NOOP", STDOUT_FILENO, &output) != 0)
            return Fail("the no-op run failed:\n" + output);
        noop = LastLine(output, "cpu ms per frame: ");
    }

    const double v = Median(vantorWalk), a = Median(alphaWalk), s = Median(alphaStill);
    std::printf("\nqv-bench --keyer  context: %s\n", renderer.c_str());
    std::printf("Quor Alpha: %s\nQuor Vantor: %s\n", opt.alpha.c_str(), opt.plugin.c_str());
    std::printf("1920x1080, wall clock with glFinish after each frame, median (minimum) of %d interleaved frames\n",
                opt.frames);
    std::printf("  Quor Vantor, defaults, the sample walking  %8.1f ms (%.1f)\n", v * 1e3, Minimum(vantorWalk) * 1e3);
    std::printf("  Quor Alpha, defaults, the sample walking   %8.1f ms (%.1f)   %.2fx Quor Vantor (at most 0.60x)\n",
                a * 1e3, Minimum(alphaWalk) * 1e3, v > 0 ? a / v : 0.0);
    std::printf("  Quor Alpha, defaults, the sample standing  %8.1f ms (%.1f)   %.2fx Quor Vantor\n", s * 1e3,
                Minimum(alphaStill) * 1e3, v > 0 ? s / v : 0.0);
    if (!opt.gpuOnly) {
        std::printf("Quor Alpha's GPU time by stage (FX_PASS_TIMES, ms a frame): %s\n",
                    stages.empty() ? "(no line)" : stages.c_str());
        std::printf("CPU time per frame under GALLIUM_NOOP=1 (median of %d frames, ms): %s\n", CpuFrames(opt),
                    noop.empty() ? "(no line)" : noop.c_str());
    }
    // The test for v > 0 keeps the division from running on a zero median. Medians of 5 ms and 10
    // ms give 0.50x and "within", 7 ms and 10 ms give 0.70x and "OVER". The verdict is only
    // printed: the exit status is 0 either way.
    const bool within = v > 0 && a / v <= 0.6;
    std::printf("result: Quor Alpha's frame is %s 0.6x Quor Vantor's\n", within ? "within" : "OVER");
    return 0;
}

}  // namespace qvbench
