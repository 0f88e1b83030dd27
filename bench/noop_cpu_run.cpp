/*
 * Measures the plug-in's CPU cost in a child process and hands the figures to the parent as text.
 * RunNoop starts the child and parses its standard output; RunNoopChild sets up the plug-in, warms
 * up one instance per scenario, times them in turn and prints one line per size. The two sides
 * share only the arguments, the environment and that line, so its print and parse orders have to
 * change together.
 */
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
#include "bench/plugin_setup.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "testhost/sample_picture.h"

namespace qvbench {

int RunNoopChild(const Options& opt) {
    qvhost::HeadlessGL gl;
    qvhost::PluginHost host;
    DirectEntry entry;
    if (const int failed = SetUpPlugin(opt.plugin, "no-op run", gl, host, entry)) return failed;
    std::string error;

    const bool censusWorks = qvtesthost::GLCensusWorks();
    for (Size size : Sizes(opt)) {
        NoopFigures f;
        f.size = size;
        f.censusWorks = censusWorks;
        const std::vector<Scenario> scenarios = Scenarios(opt);
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
        if (!target.Valid()) return Fail("cannot create the host framebuffer");
        {
            // Clears to opaque red and reads it back: a driver that draws gives 255, 0, 0, 255 in
            // the first pixel; anything else, or fewer than 4 bytes, counts as no-op.
            target.Clear(1.0f, 0.0f, 0.0f, 1.0f);
            const std::vector<uint8_t> px = target.ReadRGBA8();
            f.driverNoop = !(px.size() >= 4 && px[0] == 255 && px[1] == 0 && px[2] == 0 && px[3] == 255);
        }
        // One instance per scenario; their blocks of frames alternate.
        std::vector<ScenarioInput> inputs;
        std::vector<std::unique_ptr<qvhost::PluginInstance>> instances;
        for (const Scenario& s : scenarios) {
            inputs.push_back(ScenarioInput::Create(s.motion, size));
            instances.push_back(host.Instantiate(size.width, size.height, &error));
            if (!inputs.back().Valid()) return Fail("cannot create the input textures (no-op run)");
            if (!instances.back()) return Fail("instantiate failed (no-op run): " + error);
            instances.back()->SetHostInfo("qv-bench", "1.0");
            instances.back()->SetSampleRate(48000);
            if (!ConfigureScenario(s, *instances.back())) return Fail("cannot set the scenario's parameters (no-op run)");
        }
        // Each scenario's next frame number. It runs on from the warm-up into the blocks, so host
        // time does not jump: the warm-up takes 0 to 39 and the first timed frame is 40.
        std::vector<int> clocks(scenarios.size(), 0);
        auto frames = [&](size_t k, int count) {
            bool ok = true;
            for (int i = 0; i < count; ++i) {
                entry.FeedClock(instances[k]->Id(), clocks[k]);
                // The call stands left of && so that a failed frame neither skips the later ones
                // nor holds back the clock.
                ok = entry.Frame(instances[k]->Id(), inputs[k].Frame(clocks[k]++), target) && ok;
            }
            return ok;
        };
        // Past the half second of host time after which the specialised copies draw.
        for (size_t k = 0; k < scenarios.size(); ++k)
            if (!frames(k, 40)) return Fail("process frame failed (no-op run)");
        // Counting starts after the warm-up, so objects made during the first frames are left out.
        qvtesthost::GLObjectWatch objects;
        objects.Begin();
        // A frame costs microseconds here, about as much as reading a CPU clock: time blocks
        // of kCpuBlock frames and take the median of the block means.
        std::vector<std::vector<double>> threadCpu(scenarios.size()), processCpu(scenarios.size()),
            wall(scenarios.size());
        for (int block = 0; block < CpuBlocks(opt); ++block) {
            for (size_t k = 0; k < scenarios.size(); ++k) {
                // The clock reads are nested with the wall clock innermost, so the wall figure
                // holds the least of their own cost.
                const double c0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
                const double p0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                const double w0 = Seconds(CLOCK_MONOTONIC);
                const bool ok = frames(k, kCpuBlock);
                const double w1 = Seconds(CLOCK_MONOTONIC);
                const double p1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                const double c1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
                if (!ok) return Fail("process frame failed (no-op run)");
                threadCpu[k].push_back((c1 - c0) / kCpuBlock);
                processCpu[k].push_back((p1 - p0) / kCpuBlock);
                wall[k].push_back((w1 - w0) / kCpuBlock);
            }
        }
        // Ends before the teardown below, whose deletions would otherwise show up as a change.
        f.census = objects.End();

        // One line per size for the parent: the counts, then three figures per scenario.
        std::printf("noop-result %d %d %d %d %d %d %zu", size.width, size.height, f.census.liveDelta,
                    f.census.namesIssued, f.driverNoop ? 1 : 0, f.censusWorks ? 1 : 0, scenarios.size());
        for (size_t k = 0; k < scenarios.size(); ++k)
            std::printf(" %.9f %.9f %.9f", Median(threadCpu[k]), Median(processCpu[k]), Median(wall[k]));
        // The free text goes last, behind a bar, so that spaces in it cannot upset the parsing of
        // the fields.
        std::printf(" |%s\n", f.census.detail.c_str());
        std::fflush(stdout);

        target.Destroy();
        inputs.clear();
        for (auto& instance : instances) instance->Deinstantiate();
    }
    if (!host.Violations().empty()) std::fprintf(stderr, "%s\n", host.ViolationReport().c_str());
    return 0;
}

// Runs this program again with GALLIUM_NOOP=1 and collects its result lines.
int RunNoop(const Options& opt, std::vector<NoopFigures>* figures) {
    // The child works out its sizes, scenarios and block count from these arguments, so options
    // that alter them must be passed on; without --debris, for one, its figures would land under
    // the wrong scenario names.
    std::vector<std::string> args = {"qv-bench", "--noop-child", "--cpu-frames", std::to_string(opt.cpuFrames),
                                     "--plugin", opt.plugin};
    if (opt.quick) args.push_back("--quick");
    if (opt.debris) args.push_back("--debris");
    std::string text;
    const int status = RunSelf(args, "GALLIUM_NOOP", STDOUT_FILENO, &text);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a bar, find gives npos: substr then takes the whole line and the detail stays
        // empty.
        const size_t bar = line.find(" |");
        std::istringstream fields(line.substr(0, bar));
        std::string tag;
        NoopFigures f;
        int noop = 0, works = 0;
        size_t count = 0;
        if (!(fields >> tag >> f.size.width >> f.size.height >> f.census.liveDelta >> f.census.namesIssued >> noop >>
              works >> count) ||
            tag != "noop-result")
            continue;
        // A cut-off line ends this loop early and the count check below drops it, so in each kept
        // entry the three vectors have the announced length.
        for (size_t k = 0; k < count; ++k) {
            double t = 0, p = 0, w = 0;
            if (!(fields >> t >> p >> w)) break;
            f.threadCpu.push_back(t);
            f.processCpu.push_back(p);
            f.wall.push_back(w);
        }
        if (f.threadCpu.size() != count) continue;
        f.driverNoop = noop != 0;
        f.censusWorks = works != 0;
        if (bar != std::string::npos) f.census.detail = line.substr(bar + 2);
        figures->push_back(f);
    }
    // Checked after the parsing, so figures may already hold entries when this fails; a skipped
    // line shows up in the next check as one size too few.
    if (status != 0) return Fail("the no-op run failed");
    if (figures->size() != Sizes(opt).size()) return Fail("the no-op run gave no figures");
    return 0;
}

}  // namespace qvbench
