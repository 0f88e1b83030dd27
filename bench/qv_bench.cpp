// qv-bench: speed figures of the built Quor Vantor plug-in on Mesa's software rasteriser
// (llvmpipe, headless EGL). A plain program, not a test: every figure is a ratio or a
// median measured in this one run, never compared with a fixed time.
//
//   qv-bench [--quick] [--debris] [--single-thread] [--gpu-only] [--frames N]
//            [--cpu-frames M] [--plugin path/QuorVantor.so]
//   qv-bench --frei0r [--single-thread] [--frames N]   (bench/frei0r_run.h)
//   qv-bench --obs [--single-thread] [--frames N]      (bench/obs_run.h)
//   qv-bench --network [--single-thread] [--frames N]  (bench/network_run.h)
//
// For each size (1920x1080 and 3840x2160; --quick: 1920x1080 only) one GL context renders,
// in interleaved rounds so that drift hits all alike (the order rotates each round):
//   plug-in  the plug-in's frame in each scenario (bench/scenario_input.h: by default
//            "moving", the animated sample walking with every control at its default,
//            "still", the sample picture, and "person", walking with Scope "Person"), each
//            in its own instance, called through plugMain exactly as a host calls it: host
//            framebuffer bound, viewport set, code 17 with one input texture; glFinish after
//            the frame so the GPU work is inside the time;
//   copy     a bare full-screen texture copy (one texture fetch per pixel) at that size;
//   thermal  a one-pass thermal shader without the framework: the same 17-tap blur (centre
//            weight 2, eight directions at r and r/2 with weights 1 and 1.5, total 22),
//            luma, contrast, grain, vertical gradient, the "Crowd Heat" palette lookup and
//            a premultiplied output, at the default parameter values.
// N timed frames of each (default 9) after a warm-up; medians are reported, and each
// scenario's median as ratios to the other two.
//
// Then the program runs itself again as a child process with GALLIUM_NOOP=1 set before the
// EGL display opens (Mesa's no-op driver: the GL front end runs, the driver does no work)
// and measures the plug-in's CPU time per host frame in each scenario (set time, beat info
// and process frame; the calling thread's CPU clock, and the process CPU clock and the wall
// clock for comparison) over M frames (default 120, timed in blocks of 10, median of the blocks). Around
// those steady frames it counts the live GL objects (glIsTexture, glIsFramebuffer,
// glIsRenderbuffer, glIsBuffer, glIsVertexArray, glIsSampler, glIsProgram, glIsShader,
// glIsQuery over names 1..4096 or more) and the names the GL handed out (a name is
// generated and deleted before and after; where the driver never reuses names the gap
// between the two counts every object created in between, even if it was deleted again).
// Both must be 0; the program exits with status 1 when they are not. The same counts are
// taken around the timed frames of the normal run as a cross-check.
//
// Per-call checks of the host state contract are not inside the timed frames: plugMain is
// called directly. One contract-checked frame per size follows the timed rounds and its
// violations are reported.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "bench/frei0r_run.h"
#include "bench/gpu_run.h"
#include "bench/keyer_run.h"
#include "bench/live_change_run.h"
#include "bench/network_run.h"
#include "bench/noop_cpu_run.h"
#include "bench/obs_run.h"
#include "bench/scenario_input.h"
#include "bench/stage_times_run.h"
#include "bench/timing.h"

using namespace qvbench;

namespace {

std::string SizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

std::string IssuedText(int issued) { return issued < 0 ? "n/a" : std::to_string(issued); }

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        Usage(stderr);
        return 2;
    }
    if (opt.noopChild) return RunNoopChild(opt);
    if (opt.stagesChild) return RunStagesChild(opt);
    if (opt.liveChild >= 0) return RunLiveChild(opt);
    if (!opt.keyerChild.empty()) return RunKeyerChild(opt);

    for (const char* name : {"FX_PERF", "FX_PASS_TIMES", "FX_DEMO_CLOCK", "GALLIUM_NOOP"}) {
        if (std::getenv(name)) std::fprintf(stderr, "qv-bench: warning: %s is set; figures may be skewed\n", name);
    }

    // Before any display opens; the child runs inherit it.
    if (opt.singleThread)
        setenv("LP_NUM_THREADS", "0", 1);
    if (opt.live) return RunLive(opt);
    if (opt.frei0rRun) return RunFrei0r(opt);
    if (opt.obsRun) return RunObs(opt);
    if (opt.keyer) return RunKeyer(opt);
    if (opt.networkRun) return RunNetwork(opt);

    std::string command;
    for (int i = 0; i < argc; ++i) command += (i ? " " : "") + std::string(argv[i]);

    const double start = Seconds(CLOCK_MONOTONIC);
    std::vector<GpuFigures> gpu;
    std::string renderer;
    if (int status = RunGpu(opt, &gpu, &renderer); status != 0) return status;
    std::vector<NoopFigures> noop;
    std::vector<StageFigures> stages;
    if (!opt.gpuOnly) {
        std::fprintf(stderr, "qv-bench: CPU run with GALLIUM_NOOP=1 (%d frames per size)\n", CpuFrames(opt));
        if (int status = RunNoop(opt, &noop); status != 0) return status;
        std::fprintf(stderr, "qv-bench: per-stage run with FX_PASS_TIMES=1\n");
        if (int status = RunStages(opt, &stages); status != 0) return status;
    }
    const double total = Seconds(CLOCK_MONOTONIC) - start;

    bool objectsOk = true;
    const std::vector<Scenario> scenarios = Scenarios(opt);
    std::printf("\nqv-bench  command: %s\n", command.c_str());
    std::printf("context: %s\nplug-in: %s\n", renderer.c_str(), opt.plugin.c_str());
    if (opt.debris)
        std::printf("scenarios: \"debris\": Scope \"Person\", Material \"Gas Fire\", Debris 1, the sample picture moved\n"
                    "sideways every other frame; \"no debris\": the same without Material and Debris\n\n");
    else
        std::printf("scenarios: \"moving\" (headline): the animated sample walking 1.5 %% of the width per frame, every\n"
                    "control at its default; \"still\": the sample picture, defaults; \"person\": walking, Scope \"Person\"\n\n");

    std::printf("GPU time per frame (%s, glFinish after each frame), median of %d interleaved frames\n",
                opt.singleThread ? "process CPU clock, llvmpipe on the calling thread" : "wall clock", opt.frames);
    std::printf("%-10s %-10s %16s %16s %16s %13s %16s %9s\n", "size", "scenario", "plug-in ms", "copy ms", "thermal ms",
                "plug-in/copy", "plug-in/thermal", "contract");
    auto cell = [](const std::vector<double>& v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f (%.1f)", Median(v) * 1e3, Minimum(v) * 1e3);
        return std::string(text);
    };
    for (const GpuFigures& f : gpu) {
        const double c = Median(f.copy), t = Median(f.thermal);
        for (size_t k = 0; k < f.scenes.size(); ++k) {
            const double p = Median(f.scenes[k]);
            std::printf("%-10s %-10s %16s %16s %16s %12.1fx %15.2fx %9s\n", SizeText(f.size).c_str(), scenarios[k].name,
                        cell(f.scenes[k]).c_str(), cell(f.copy).c_str(), cell(f.thermal).c_str(), p / c, p / t,
                        f.contractViolations == 0 ? "ok" : "VIOLATED");
        }
    }
    std::printf("(ms cells: median (minimum); ratios from the medians)\n");
    for (const GpuFigures& f : gpu) {
        std::printf("%-10s initialisation (instantiate to the end of the first frame) %.1f ms%s; next frames",
                    SizeText(f.size).c_str(), f.initSeconds * 1e3,
                    &f == &gpu.front() ? " (first instance: compiles the programs)" : "");
        for (double t : f.warmupFrames)
            std::printf(" %.1f", t * 1e3);
        std::printf(" ms\n");
    }
    if (opt.debris)
        for (const GpuFigures& f : gpu) {
            // The debris frame draws the main pass into its target and adds the debris stage.
            const double withDebris = Median(f.scenes[0]), without = Median(f.scenes[1]);
            std::printf("%-10s debris stage %.1f ms = %.0f%% of the debris frame\n", SizeText(f.size).c_str(),
                        (withDebris - without) * 1e3, 100.0 * (withDebris - without) / withDebris);
        }

    // --gpu-only leaves both child runs out.
    if (!opt.gpuOnly) {
        std::printf("\nCPU time per plug-in frame (codes 20, 38, 17) with GALLIUM_NOOP=1 (driver does no work),\n"
                    "median of %d blocks of %d frames\n",
                    CpuBlocks(opt), kCpuBlock);
        std::printf("%-10s %-10s %14s %15s %9s %15s %13s\n", "size", "scenario", "thread cpu us", "process cpu us",
                    "wall us", "GL objects +/-", "names issued");
        for (const NoopFigures& f : noop) {
            for (size_t k = 0; k < f.threadCpu.size() && k < scenarios.size(); ++k)
                std::printf("%-10s %-10s %14.1f %15.1f %9.1f %15d %13s\n", SizeText(f.size).c_str(), scenarios[k].name,
                            f.threadCpu[k] * 1e6, f.processCpu[k] * 1e6, f.wall[k] * 1e6, f.census.liveDelta,
                            IssuedText(f.census.namesIssued).c_str());
            if (!f.driverNoop) std::printf("  note: GALLIUM_NOOP=1 had no effect (a clear reached memory); CPU figures include rendering\n");
            if (!f.censusWorks) std::printf("  note: glIs* census failed its self-test under GALLIUM_NOOP; see the GPU run counts below\n");
            if (f.census.liveDelta != 0 || f.census.namesIssued > 0) {
                objectsOk = false;
                std::printf("  objects changed over %d steady frames of each scenario: %s\n", CpuFrames(opt),
                            f.census.detail.c_str());
            }
        }
        std::printf("\nGPU time per pipeline stage (the plug-in's own elapsed-time queries, FX_PASS_TIMES=1),\n"
                    "mean of 30 frames after 30 warm-up frames, ms\n%-10s %-10s", "size", "scenario");
        for (const char* name : qvtesthost::kPassStageNames)
            std::printf(" %8s", name);
        std::printf(" %8s %14s\n", "total", "(stab+fields)");
        for (const StageFigures& f : stages) {
            std::printf("%-10s %-10s", SizeText(f.size).c_str(), f.scene < scenarios.size() ? scenarios[f.scene].name : "?");
            for (double ms : f.ms)
                std::printf(" %8.2f", ms);
            std::printf(" %8.2f %13.1f%%\n", f.Total(), 100.0 * (f.ms[0] + f.ms[1]) / f.Total());
        }
    }

    std::printf("\nGL objects over the %d timed GPU-run plug-in frames (cross-check):", opt.frames);
    for (const GpuFigures& f : gpu) {
        std::printf("  %s %+d live, %s issued", SizeText(f.size).c_str(), f.census.liveDelta,
                    IssuedText(f.census.namesIssued).c_str());
        // The bench's own draws create nothing, so any change is the plug-in's.
        if (f.census.liveDelta != 0 || f.census.namesIssued > 0) {
            objectsOk = false;
            std::printf(" (%s)", f.census.detail.c_str());
        }
    }
    std::printf("\n");
    for (const GpuFigures& f : gpu) {
        if (f.coverage <= 0.0) std::printf("warning: %s output is fully transparent\n", SizeText(f.size).c_str());
        if (f.contractViolations) std::printf("warning: %s: %zu host contract violation(s) on the checked frame\n",
                                              SizeText(f.size).c_str(), f.contractViolations);
    }
    std::printf("total run time %.0f s; result: %s\n", total,
                objectsOk ? "no GL objects created per steady frame" : "FAIL: GL objects created per steady frame");
    return objectsOk ? 0 : 1;
}
