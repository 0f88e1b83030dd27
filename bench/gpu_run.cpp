#include "bench/gpu_run.h"

#include <GL/glew.h>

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
#include "host/sample_picture.h"

namespace qvbench {
namespace {

bool RunGpuSize(const Options& opt, qvhost::PluginHost& host, const DirectEntry& entry, ReferencePasses& passes,
                Size size, GpuFigures* out) {
    out->size = size;
    std::string error;
    std::fprintf(stderr, "qv-bench: %dx%d: preparing input\n", size.width, size.height);
    std::vector<qvhost::InputTexture> inputs = ScenarioInputs(opt, size);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
    if (inputs.empty() || !target.Valid()) return Fail("cannot create the input texture or host framebuffer"), false;
    const qvhost::InputTexture& input = inputs[0];

    // Initialisation: instantiate to the end of the first frame. Programs are shared per context,
    // so only the first instance of the process (the first size) compiles them.
    const double initStart = Seconds(CLOCK_MONOTONIC);
    std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(size.width, size.height, &error);
    if (!instance) return Fail("instantiate failed: " + error), false;
    instance->SetHostInfo("qv-bench", "1.0");
    instance->SetSampleRate(48000);
    if (!ConfigureScenario(opt, *instance)) return Fail("cannot set the scenario's parameters"), false;
    // The debris scenario also times the same frames without debris, in a second instance.
    std::unique_ptr<qvhost::PluginInstance> plain;
    if (opt.debris) {
        plain = host.Instantiate(size.width, size.height, &error);
        if (!plain) return Fail("instantiate failed: " + error), false;
        if (!ConfigureScenario(opt, *plain, false)) return Fail("cannot set the scenario's parameters"), false;
    }

    // A frame's time: wall clock, or with --single-thread the process CPU clock (llvmpipe then
    // draws on this thread, so the frame's work is all on it and time others take is not).
    const clockid_t frameClock = opt.singleThread ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC;
    int clock = 0, plainClock = 0;
    auto pluginFrame = [&]() {
        entry.FeedClock(instance->Id(), clock);
        const qvhost::InputTexture& in = inputs[static_cast<size_t>(clock++) % inputs.size()];
        const double t0 = Seconds(frameClock);
        const bool ok = entry.Frame(instance->Id(), in, target);
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };
    auto plainFrame = [&]() {
        entry.FeedClock(plain->Id(), plainClock);
        const qvhost::InputTexture& in = inputs[static_cast<size_t>(plainClock++) % inputs.size()];
        const double t0 = Seconds(frameClock);
        const bool ok = entry.Frame(plain->Id(), in, target);
        glFinish();
        return ok ? Seconds(frameClock) - t0 : -1.0;
    };
    auto copyFrame = [&]() {
        const double t0 = Seconds(frameClock);
        target.BindForFrame();
        passes.Copy(input, size.width, size.height);
        glFinish();
        return Seconds(frameClock) - t0;
    };
    auto thermalFrame = [&]() {
        const double t0 = Seconds(frameClock);
        target.BindForFrame();
        passes.Thermal(input, size.width, size.height, static_cast<float>(clock / 60.0));
        glFinish();
        return Seconds(frameClock) - t0;
    };

    // Warm-up: the plug-in makes its targets on the first frames and its temporal passes
    // need a few frames; the driver compiles shader variants at first draw.
    std::fprintf(stderr, "qv-bench: %dx%d: warm-up\n", size.width, size.height);
    // Also at least two seconds: the plug-in draws with its full main program until the
    // driver has built the specialised ones on its own threads, which the timed frames must not
    // see (nor, on the CPU clock, the compiling threads).
    const int warmupFrames = opt.debris ? 30 : 3;
    for (int i = 0; i < warmupFrames || (Seconds(CLOCK_MONOTONIC) - initStart < 2.0 && i < 200); ++i) {
        const double t = pluginFrame();
        if (t < 0) return Fail("process frame (code 17) failed during warm-up"), false;
        if (i == 0)
            out->initSeconds = Seconds(CLOCK_MONOTONIC) - initStart;
        else if (i < 3)
            out->warmupFrames.push_back(t);
        if (plain && plainFrame() < 0) return Fail("process frame (code 17) failed during warm-up"), false;
    }
    for (int i = 0; i < 2; ++i) {
        copyFrame();
        thermalFrame();
    }

    qvhost::GLObjectWatch objects;
    objects.Begin();
    std::fprintf(stderr, "qv-bench: %dx%d: %d interleaved rounds\n", size.width, size.height, opt.frames);
    const int variants = plain ? 4 : 3;
    for (int round = 0; round < opt.frames; ++round) {
        for (int k = 0; k < variants; ++k) {
            switch ((round + k) % variants) {
                case 0: {
                    const double t = pluginFrame();
                    if (t < 0) return Fail("process frame (code 17) failed"), false;
                    out->plugin.push_back(t);
                    break;
                }
                case 1: out->copy.push_back(copyFrame()); break;
                case 2: out->thermal.push_back(thermalFrame()); break;
                default: {
                    const double t = plainFrame();
                    if (t < 0) return Fail("process frame (code 17) failed"), false;
                    out->plain.push_back(t);
                    break;
                }
            }
        }
    }
    out->census = objects.End();

    // One contract-checked frame, then a look at the output.
    const size_t violationsBefore = host.Violations().size();
    instance->SetTime(clock / 60.0);
    instance->SetBeatInfo(120.0f, 0.5f);
    if (!instance->ProcessFrame(input, target)) return Fail("contract-checked frame failed"), false;
    out->contractViolations = host.Violations().size() - violationsBefore;
    const std::vector<uint8_t> pixels = target.ReadRGBA8();
    size_t covered = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) covered += pixels[i] != 0;
    out->coverage = pixels.empty() ? 0.0 : static_cast<double>(covered) / static_cast<double>(pixels.size() / 4);

    // Host objects go while the instance still lives (deleting the bound framebuffer
    // rebinds framebuffer 0), then the instance.
    target.Destroy();
    inputs.clear();
    if (plain) plain->Deinstantiate();
    instance->Deinstantiate();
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
