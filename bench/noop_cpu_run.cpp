#include "bench/noop_cpu_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_fail.h"
#include "bench/child_run.h"
#include "bench/direct_entry.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "host/sample_picture.h"

namespace qvbench {

int RunNoopChild(const Options& opt) {
    std::string error;
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context (no-op run): " + error);
    qvhost::PluginHost host;
    if (!host.Load(opt.plugin, &error)) return Fail(error);
    DirectEntry entry;
    if (!entry.Open(opt.plugin)) return Fail("plugMain not found in " + opt.plugin);

    const bool censusWorks = qvhost::GLCensusWorks();
    for (Size size : Sizes(opt)) {
        NoopFigures f;
        f.size = size;
        f.censusWorks = censusWorks;
        std::vector<qvhost::InputTexture> inputs = ScenarioInputs(opt, size);
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
        if (inputs.empty() || !target.Valid()) return Fail("cannot create the input texture or host framebuffer");
        auto input = [&](int n) -> const qvhost::InputTexture& { return inputs[static_cast<size_t>(n) % inputs.size()]; };
        {
            target.Clear(1.0f, 0.0f, 0.0f, 1.0f);
            const std::vector<uint8_t> px = target.ReadRGBA8();
            f.driverNoop = !(px.size() >= 4 && px[0] == 255 && px[1] == 0 && px[2] == 0 && px[3] == 255);
        }
        std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(size.width, size.height, &error);
        if (!instance) return Fail("instantiate failed (no-op run): " + error);
        instance->SetHostInfo("qv-bench", "1.0");
        instance->SetSampleRate(48000);
        if (!ConfigureScenario(opt, *instance)) return Fail("cannot set the scenario's parameters (no-op run)");
        // The debris scenario also times the same frames without debris, in a second instance
        // whose blocks alternate with the first's.
        std::unique_ptr<qvhost::PluginInstance> plain;
        if (opt.debris) {
            plain = host.Instantiate(size.width, size.height, &error);
            if (!plain) return Fail("instantiate failed (no-op run): " + error);
            if (!ConfigureScenario(opt, *plain, false)) return Fail("cannot set the scenario's parameters (no-op run)");
        }

        int clock = 0, plainClock = 0;
        auto frames = [&](qvhost::PluginInstance& which, int& whichClock, int count) {
            bool ok = true;
            for (int i = 0; i < count; ++i) {
                entry.FeedClock(which.Id(), whichClock);
                ok = entry.Frame(which.Id(), input(whichClock++), target) && ok;
            }
            return ok;
        };
        if (!frames(*instance, clock, 10) || (plain && !frames(*plain, plainClock, 10)))
            return Fail("process frame failed (no-op run)");
        qvhost::GLObjectWatch objects;
        objects.Begin();
        // A frame costs microseconds here, about as much as reading a CPU clock: time blocks
        // of kCpuBlock frames and take the median of the block means.
        std::vector<double> threadCpu, processCpu, wall, plainThreadCpu;
        for (int block = 0; block < CpuBlocks(opt); ++block) {
            const double c0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
            const double p0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            const double w0 = Seconds(CLOCK_MONOTONIC);
            const bool ok = frames(*instance, clock, kCpuBlock);
            const double w1 = Seconds(CLOCK_MONOTONIC);
            const double p1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            const double c1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
            if (!ok) return Fail("process frame failed (no-op run)");
            threadCpu.push_back((c1 - c0) / kCpuBlock);
            processCpu.push_back((p1 - p0) / kCpuBlock);
            wall.push_back((w1 - w0) / kCpuBlock);
            if (plain) {
                const double q0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
                if (!frames(*plain, plainClock, kCpuBlock)) return Fail("process frame failed (no-op run)");
                plainThreadCpu.push_back((Seconds(CLOCK_THREAD_CPUTIME_ID) - q0) / kCpuBlock);
            }
        }
        f.census = objects.End();
        f.threadCpu = Median(threadCpu);
        f.processCpu = Median(processCpu);
        f.wall = Median(wall);
        f.plainThreadCpu = plainThreadCpu.empty() ? 0.0 : Median(plainThreadCpu);

        // One line per size for the parent.
        std::printf("noop-result %d %d %.9f %.9f %.9f %.9f %d %d %d %d |%s\n", size.width, size.height, f.threadCpu,
                    f.processCpu, f.wall, f.plainThreadCpu, f.census.liveDelta, f.census.namesIssued, f.driverNoop ? 1 : 0,
                    f.censusWorks ? 1 : 0, f.census.detail.c_str());
        std::fflush(stdout);

        target.Destroy();
        inputs.clear();
        if (plain) plain->Deinstantiate();
        instance->Deinstantiate();
    }
    if (!host.Violations().empty()) std::fprintf(stderr, "%s\n", host.ViolationReport().c_str());
    return 0;
}

// Runs this program again with GALLIUM_NOOP=1 and collects its result lines.
int RunNoop(const Options& opt, std::vector<NoopFigures>* figures) {
    std::vector<std::string> args = {"qv-bench", "--noop-child", "--cpu-frames", std::to_string(opt.cpuFrames),
                                     "--plugin", opt.plugin};
    if (opt.quick) args.push_back("--quick");
    if (opt.debris) args.push_back("--debris");
    std::string text;
    const int status = RunSelf(args, "GALLIUM_NOOP", STDOUT_FILENO, &text);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        NoopFigures f;
        int noop = 0, works = 0;
        char detail[1024] = {0};
        if (std::sscanf(line.c_str(), "noop-result %d %d %lf %lf %lf %lf %d %d %d %d |%1023[^\n]",
                        &f.size.width, &f.size.height, &f.threadCpu, &f.processCpu, &f.wall, &f.plainThreadCpu,
                        &f.census.liveDelta, &f.census.namesIssued, &noop, &works, detail) >= 10) {
            f.driverNoop = noop != 0;
            f.censusWorks = works != 0;
            f.census.detail = detail;
            figures->push_back(f);
        }
    }
    if (status != 0) return Fail("the no-op run failed");
    if (figures->size() != Sizes(opt).size()) return Fail("the no-op run gave no figures");
    return 0;
}

}  // namespace qvbench
