#include "bench/gpu_run.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "bench/bench_fail.h"
#include "bench/direct_entry.h"
#include "bench/reference_passes.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "testhost/sample_picture.h"

namespace qvbench {
namespace {

// One scenario's instance, its input and its frame counter.
struct SceneRun {
    std::unique_ptr<qvhost::PluginInstance> instance;
    const ScenarioInput* input = nullptr;
    int clock = 0;
};

bool RunGpuSize(const Options& opt, qvhost::PluginHost& host, const DirectEntry& entry, ReferencePasses& passes,
                Size size, GpuFigures* out) {
    out->size = size;
    std::string error;
    std::fprintf(stderr, "qv-bench: %dx%d: preparing input\n", size.width, size.height);
    const std::vector<Scenario> scenarios = Scenarios(opt);
    std::vector<ScenarioInput> inputs;  // one per kind of motion in use
    std::vector<Motion> motions;
    for (const Scenario& s : scenarios)
        if (std::find(motions.begin(), motions.end(), s.motion) == motions.end()) {
            motions.push_back(s.motion);
            inputs.push_back(ScenarioInput::Create(s.motion, size));
            if (!inputs.back().Valid()) return Fail("cannot create the input textures"), false;
        }
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
    if (!target.Valid()) return Fail("cannot create the host framebuffer"), false;
    const qvhost::InputTexture& still = inputs[0].Frame(0);

    // Initialisation: instantiate to the end of the first frame. Programs are shared per context,
    // so only the first instance of the process (the first size) compiles them.
    const double initStart = Seconds(CLOCK_MONOTONIC);
    std::vector<SceneRun> runs(scenarios.size());
    for (size_t k = 0; k < scenarios.size(); ++k) {
        runs[k].instance = host.Instantiate(size.width, size.height, &error);
        if (!runs[k].instance) return Fail("instantiate failed: " + error), false;
        runs[k].instance->SetHostInfo("qv-bench", "1.0");
        runs[k].instance->SetSampleRate(48000);
        if (!ConfigureScenario(scenarios[k], *runs[k].instance)) return Fail("cannot set the scenario's parameters"), false;
        runs[k].input = &inputs[static_cast<size_t>(
            std::find(motions.begin(), motions.end(), scenarios[k].motion) - motions.begin())];
    }

    // A frame's time: wall clock, or with --single-thread the process CPU clock (llvmpipe then
    // draws on this thread, so the frame's work is all on it and time others take is not).
    const clockid_t frameClock = opt.singleThread ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC;
    auto pluginFrame = [&](SceneRun& run) {
        entry.FeedClock(run.instance->Id(), run.clock);
        const qvhost::InputTexture& in = run.input->Frame(run.clock++);
        const double t0 = Seconds(frameClock);
        const bool ok = entry.Frame(run.instance->Id(), in, target);
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };
    auto copyFrame = [&]() {
        const double t0 = Seconds(frameClock);
        target.BindForFrame();
        passes.Copy(still, size.width, size.height);
        glFinish();
        return Seconds(frameClock) - t0;
    };
    auto thermalFrame = [&]() {
        const double t0 = Seconds(frameClock);
        target.BindForFrame();
        passes.Thermal(still, size.width, size.height, static_cast<float>(runs[0].clock / 60.0));
        glFinish();
        return Seconds(frameClock) - t0;
    };

    // Warm-up: the plug-in makes its targets on the first frames and its temporal passes
    // need a few frames; the driver compiles shader variants at first draw.
    std::fprintf(stderr, "qv-bench: %dx%d: warm-up\n", size.width, size.height);
    // The plug-in draws a new state with its full main program (and debris draw program) until
    // the state has held half a second of host time, 30 frames here, building the specialised
    // copies meanwhile; the timed frames must see neither. Also at least two seconds (on the CPU
    // clock, no driver thread still at work). The moving scenarios walk through their whole
    // input at least once.
    const int warmupFrames = 40;
    for (int i = 0; i < warmupFrames || (Seconds(CLOCK_MONOTONIC) - initStart < 2.0 && i < 200); ++i) {
        for (SceneRun& run : runs) {
            const double t = pluginFrame(run);
            if (t < 0) return Fail("process frame (code 17) failed during warm-up"), false;
            if (&run != &runs[0]) continue;
            if (i == 0)
                out->initSeconds = Seconds(CLOCK_MONOTONIC) - initStart;
            else if (i < 3)
                out->warmupFrames.push_back(t);
        }
    }
    for (int i = 0; i < 2; ++i) {
        copyFrame();
        thermalFrame();
    }

    qvtesthost::GLObjectWatch objects;
    objects.Begin();
    std::fprintf(stderr, "qv-bench: %dx%d: %d interleaved rounds\n", size.width, size.height, opt.frames);
    out->scenes.assign(runs.size(), {});
    const int variants = 2 + static_cast<int>(runs.size());
    for (int round = 0; round < opt.frames; ++round) {
        for (int k = 0; k < variants; ++k) {
            const int which = (round + k) % variants;
            if (which == 0) {
                out->copy.push_back(copyFrame());
            } else if (which == 1) {
                out->thermal.push_back(thermalFrame());
            } else {
                const double t = pluginFrame(runs[static_cast<size_t>(which - 2)]);
                if (t < 0) return Fail("process frame (code 17) failed"), false;
                out->scenes[static_cast<size_t>(which - 2)].push_back(t);
            }
        }
    }
    out->census = objects.End();

    // One contract-checked frame per scenario, then a look at its output.
    out->coverage = 1.0;
    for (SceneRun& run : runs) {
        const size_t violationsBefore = host.Violations().size();
        run.instance->SetTime(run.clock / 60.0);
        run.instance->SetBeatInfo(120.0f, 0.5f);
        if (!run.instance->ProcessFrame(run.input->Frame(run.clock), target))
            return Fail("contract-checked frame failed"), false;
        out->contractViolations += host.Violations().size() - violationsBefore;
        const std::vector<uint8_t> pixels = target.ReadRGBA8();
        size_t covered = 0;
        for (size_t i = 3; i < pixels.size(); i += 4) covered += pixels[i] != 0;
        out->coverage = std::min(out->coverage, pixels.empty() ? 0.0 : static_cast<double>(covered) /
                                                                           static_cast<double>(pixels.size() / 4));
    }

    // Host objects go while the instances still live (deleting the bound framebuffer
    // rebinds framebuffer 0), then the instances.
    target.Destroy();
    inputs.clear();
    for (SceneRun& run : runs) run.instance->Deinstantiate();
    return true;
}

}  // namespace

int RunGpu(const Options& opt, std::vector<GpuFigures>* figures, std::string* renderer) {
    std::string error;
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context: " + error);
    *renderer = gl.Describe();
    std::fprintf(stderr, "qv-bench: context: %s\n", renderer->c_str());

    qvhost::PluginHost host;
    if (!host.Load(opt.plugin, &error)) return Fail(error);
    DirectEntry entry;
    if (!entry.Open(opt.plugin)) return Fail("plugMain not found in " + opt.plugin);
    int status = 0;
    {
        ReferencePasses passes;
        if (!passes.Create(&error)) return Fail("bench shaders: " + error);
        for (Size size : Sizes(opt)) {
            GpuFigures f;
            if (!RunGpuSize(opt, host, entry, passes, size, &f)) {
                status = 2;
                break;
            }
            figures->push_back(f);
        }
    }
    if (!host.Violations().empty()) std::fprintf(stderr, "%s\n", host.ViolationReport().c_str());
    return status;
}

}  // namespace qvbench
