#include "bench/gpu_run.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "bench/bench_fail.h"
#include "bench/direct_entry.h"
#include "bench/reference_passes.h"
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
    qvhost::InputTexture input = qvhost::InputTexture::Create(qvhost::MakeSamplePicture(size.width, size.height));
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
    if (!input.Valid() || !target.Valid()) return Fail("cannot create the input texture or host framebuffer"), false;

    std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(size.width, size.height, &error);
    if (!instance) return Fail("instantiate failed: " + error), false;
    instance->SetHostInfo("qv-bench", "1.0");
    instance->SetSampleRate(48000);

    int clock = 0;
    auto pluginFrame = [&]() {
        entry.FeedClock(instance->Id(), clock++);
        const double t0 = Seconds(CLOCK_MONOTONIC);
        const bool ok = entry.Frame(instance->Id(), input, target);
        glFinish();
        return ok ? Seconds(CLOCK_MONOTONIC) - t0 : -1.0;
    };
    auto copyFrame = [&]() {
        const double t0 = Seconds(CLOCK_MONOTONIC);
        target.BindForFrame();
        passes.Copy(input, size.width, size.height);
        glFinish();
        return Seconds(CLOCK_MONOTONIC) - t0;
    };
    auto thermalFrame = [&]() {
        const double t0 = Seconds(CLOCK_MONOTONIC);
        target.BindForFrame();
        passes.Thermal(input, size.width, size.height, static_cast<float>(clock / 60.0));
        glFinish();
        return Seconds(CLOCK_MONOTONIC) - t0;
    };

    // Warm-up: the plug-in makes its targets on the first frames and its temporal passes
    // need a few frames; the driver compiles shader variants at first draw.
    std::fprintf(stderr, "qv-bench: %dx%d: warm-up\n", size.width, size.height);
    for (int i = 0; i < 3; ++i) {
        if (pluginFrame() < 0) return Fail("process frame (code 17) failed during warm-up"), false;
    }
    for (int i = 0; i < 2; ++i) {
        copyFrame();
        thermalFrame();
    }

    qvhost::GLObjectWatch objects;
    objects.Begin();
    std::fprintf(stderr, "qv-bench: %dx%d: %d interleaved rounds\n", size.width, size.height, opt.frames);
    for (int round = 0; round < opt.frames; ++round) {
        for (int k = 0; k < 3; ++k) {
            switch ((round + k) % 3) {
                case 0: {
                    const double t = pluginFrame();
                    if (t < 0) return Fail("process frame (code 17) failed"), false;
                    out->plugin.push_back(t);
                    break;
                }
                case 1: out->copy.push_back(copyFrame()); break;
                default: out->thermal.push_back(thermalFrame()); break;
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
    input.Destroy();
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
