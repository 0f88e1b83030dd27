/*
 * Measures how much a control change costs the frames around it, one case per process. RunLive
 * goes through the drivers, the cache states and the cases; RunCase starts this program again with
 * --live-child and the case's index; RunLiveChild plays the case and prints one "live-result"
 * line, which RunCase reads back into a LiveFigures for PrintTable. Parent and child share two
 * things that must stay in step: the index into Cases() and the order of the seven numbers on that
 * line. The environment variables set by RunCase choose the driver and the cache, and the child
 * picks its clock and frame rate from GALLIUM_NOOP.
 */
#include "bench/live_change_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "bench/bench_fail.h"
#include "bench/child_run.h"
#include "bench/plugin_setup.h"
#include "bench/scenario_input.h"
#include "bench/timing.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"

namespace qvbench {
namespace {

constexpr Size kLiveSize{640, 360};
// The host's frame rate: 60 under the no-op driver; 20 on llvmpipe, whose frames take far longer
// (the same host seconds in a third of the frames).
constexpr int kNoopFps = 60;
constexpr int kLlvmpipeFps = 20;
// In frames, the time before the change is 120 at 60 fps and 40 at 20 fps. It must not fall below
// kMedianFrames, because the steady median steps back that many entries from the end of the list.
constexpr int kBeforeSeconds = 2;
constexpr int kAfterSeconds = 4;
constexpr int kDragFrames = 30;
// Counted in frames, so the period is 2.5 host seconds at 60 fps and 7.5 at 20 fps. The 80 frames
// after the change at 20 fps still pass the far end of the swing, at frame 75.
constexpr int kLfoFrames = 150;  // the period of an LFO case
constexpr int kMedianFrames = 20;

struct Setting {
    const char* name;
    const char* text;  // an element name or a number
};

// A case is played in one of three ways, tested in this order: `lfo`, then `drag`, then the
// `change` list. An LFO case needs `drag` as well, since that names the slider it moves.
struct LiveCase {
    const char* name;
    std::vector<Setting> start;   // set before the first frame
    std::vector<Setting> change;  // set at once between two frames
    const char* drag = nullptr;   // or this slider, a new value each of 30 frames
    float from = 0.0f;
    float to = 0.0f;
    bool lfo = false;  // the slider moves from `from` to `to` and back every kLfoFrames, from the change on
};

// The position in this list is the number passed to --live-child and compared with the chosen
// case, so inserting an entry renumbers those after it.
const std::vector<LiveCase>& Cases() {
    static const std::vector<LiveCase> cases = {
        {"Palette \"Thermal\"", {}, {{"Palette", "Thermal"}}},
        {"Volume 3D 0.5", {}, {{"Volume_3D", "0.5"}}},
        {"Studio 3D 1", {}, {{"Studio_3D", "1"}}},
        {"Motion Mode \"Motion\"", {}, {{"Motion_Mode", "Motion"}}},
        {"Material \"Gas Fire\", Debris 1", {}, {{"Material", "Gas Fire"}, {"Debris", "1"}}},
        {"Palette \"Night\"", {}, {{"Palette", "Night"}}},
        {"Scope \"Person\"", {}, {{"Scope", "Person"}}},
        {"Render Scale \"50%\"", {}, {{"Render_Scale", "50%"}}},
        {"Mask Source \"Luma Key\"", {}, {{"Mask_Source", "Luma Key"}}},
        {"drag Volume 3D 0 to 1", {}, {}, "Volume_3D", 0.0f, 1.0f},
        {"drag Studio 3D 0 to 1", {}, {}, "Studio_3D", 0.0f, 1.0f},
        {"drag Inertia 1 to 0", {}, {}, "Inertia", 1.0f, 0.0f},
        {"drag Motion 0 to 1", {{"Motion_Mode", "Motion"}, {"Motion", "0"}}, {}, "Motion", 0.0f, 1.0f},
        {"drag Debris 0 to 1", {{"Material", "Gas Fire"}, {"Debris", "0"}}, {}, "Debris", 0.0f, 1.0f},
        {"LFO Studio 3D 0.3 to 0.9", {}, {}, "Studio_3D", 0.3f, 0.9f, true},
    };
    return cases;
}

// Stops at the first setting that is refused, with the earlier ones already applied. An empty list
// succeeds, which the cases without starting controls rely on.
bool Apply(qvhost::PluginInstance& instance, const std::vector<Setting>& settings) {
    for (const Setting& s : settings)
        if (!instance.SetParameterFromText(s.name, s.text)) return false;
    return true;
}

double Ms(double seconds) { return seconds * 1e3; }

}  // namespace

int RunLiveChild(const Options& opt) {
    if (opt.liveChild < 0 || static_cast<size_t>(opt.liveChild) >= Cases().size()) return Fail("no such live case");
    const LiveCase& c = Cases()[static_cast<size_t>(opt.liveChild)];
    qvhost::HeadlessGL gl;
    qvhost::PluginHost host;
    DirectEntry entry;
    if (const int failed = SetUpPlugin(opt.plugin, "live run", gl, host, entry)) return failed;
    std::string error;
    const ScenarioInput input = ScenarioInput::Create(Motion::Walk, kLiveSize);
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kLiveSize.width, kLiveSize.height);
    if (!input.Valid() || !target.Valid()) return Fail("cannot create the live run's textures");
    // Finishes the uploads of the test's own textures first, so that the instantiate time below
    // does not pay for them.
    glFinish();

    // Under the no-op driver all of a frame's work is on this thread: its CPU clock leaves out time
    // the shared machine gives to others. llvmpipe draws on its own threads: the wall clock, or
    // with --single-thread the process CPU clock.
    const bool noop = std::getenv("GALLIUM_NOOP") != nullptr;
    const clockid_t clock =
        noop ? CLOCK_THREAD_CPUTIME_ID : (opt.singleThread ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC);
    LiveFigures f;
    double t0 = Seconds(clock);
    auto instance = host.Instantiate(kLiveSize.width, kLiveSize.height, &error);
    f.instantiate = Ms(Seconds(clock) - t0);
    if (!instance) return Fail("instantiate failed (live run): " + error);
    instance->SetHostInfo("qv-bench", "1.0");
    instance->SetSampleRate(48000);
    if (!Apply(*instance, c.start)) return Fail("cannot set the starting controls");

    const int fps = noop ? kNoopFps : kLlvmpipeFps;
    int n = 0;
    std::vector<double> times;
    // Plays frame n and appends its time. Since n and the list grow together, times[i] is the time
    // of frame i, which the lookups by changeFrame below depend on. The same n drives the host
    // clock and the walking picture. A failed frame is entered as -1 and makes the caller give up.
    auto frame = [&]() {
        entry.FeedClock(instance->Id(), n, fps);
        const double start = Seconds(clock);
        const bool ok = entry.Frame(instance->Id(), input.Frame(n), target);
        glFinish();
        ++n;
        times.push_back(ok ? Ms(Seconds(clock) - start) : -1.0);
        return ok;
    };
    for (int i = 0; i < kBeforeSeconds * fps; ++i)
        if (!frame()) return Fail("process frame failed (live run)");
    f.first = times.front();
    // Takes the last 20 frames before the change, at 20 fps frames 20 to 39, so that the slow
    // first frames stay out of the reference.
    f.steady = Median(std::vector<double>(times.end() - kMedianFrames, times.end()));

    // The index of the first frame drawn after the change: 120 under the no-op driver, 40 on
    // llvmpipe.
    const int changeFrame = n;
    // An LFO's value in the k-th frame from the change.
    const auto lfoValue = [&c](int k) {
        // A raised cosine that starts and ends at `from` without a jump. For 0.3 to 0.9, k = 0
        // gives 0.3, k = 75 gives 0.9 and k = 150 is back at 0.3.
        return c.from + (c.to - c.from) * 0.5f * (1.0f - std::cos(6.2831853f * static_cast<float>(k) / kLfoFrames));
    };
    if (c.lfo) {
        if (!instance->SetParameter(c.drag, lfoValue(0)) || !frame()) return Fail("LFO failed (live run)");
        f.change = times.back();
    } else if (c.drag) {
        for (int i = 0; i < kDragFrames; ++i) {
            // With i + 1 the first frame already moves the slider and the last one lands on `to`:
            // a drag from 0 to 1 sets 0.033 first and 1 last.
            const float value = c.from + (c.to - c.from) * static_cast<float>(i + 1) / kDragFrames;
            if (!instance->SetParameter(c.drag, value) || !frame()) return Fail("drag failed (live run)");
        }
        // The list has grown by 30 frames by now, so the drag's first frame is looked up by its
        // index and not taken from the end.
        f.change = times[static_cast<size_t>(changeFrame)];
    } else {
        if (!Apply(*instance, c.change) || !frame()) return Fail("change failed (live run)");
        f.change = times.back();
    }
    // Every frame after the change's own counts as later, a drag's too: a slider moving inside
    // one key holds, and its copy is built while it moves.
    const int settled = changeFrame + 1;
    for (int i = 0; i < kAfterSeconds * fps; ++i) {
        // At this point n is the frame about to be drawn, so the first pass uses k = 1 and carries
        // on from the k = 0 frame above.
        if (c.lfo && !instance->SetParameter(c.drag, lfoValue(n - changeFrame))) return Fail("LFO failed (live run)");
        if (!frame()) return Fail("process frame failed (live run)");
    }
    // The strict comparison keeps the earliest of equally slow frames. The distance from the
    // change is turned into host seconds: 30 frames later at 20 fps is 1.5 s, however long the
    // drawing really took.
    for (int i = settled; i < n; ++i)
        if (times[static_cast<size_t>(i)] > f.later) {
            f.later = times[static_cast<size_t>(i)];
            f.laterAt = static_cast<double>(i - changeFrame) / fps;
        }
    f.held = Median(std::vector<double>(times.end() - kMedianFrames, times.end()));

    // RunCase reads these seven numbers by position after the tag, so a change of order or count
    // has to be made in both places.
    std::printf("live-result %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", f.instantiate, f.first, f.steady, f.change,
                f.later, f.laterAt, f.held);
    std::fflush(stdout);
    // Both are released by hand while the context, declared further up, still exists.
    target.Destroy();
    instance->Deinstantiate();
    return 0;
}

namespace {

// Runs one case in a child and fills `f`; false when a child fails or its line cannot be read. For
// a warm figure the same command runs twice with the same cache directory, and the first run's
// output is thrown away.
bool RunCase(const Options& opt, size_t index, bool noop, const char* cacheDir, bool warm, LiveFigures* f) {
    std::vector<std::string> args = {"qv-bench", "--live-child", std::to_string(index), "--plugin", opt.plugin};
    if (opt.singleThread) args.push_back("--single-thread");
    // The llvmpipe runs pass a null and not "0", because the child looks only at whether
    // GALLIUM_NOOP is there. The cache switches come in pairs because Mesa releases differ in the
    // name they read.
    const std::vector<ChildVariable> variables = {{"GALLIUM_NOOP", noop ? "1" : nullptr},
                                                  {"MESA_SHADER_CACHE_DISABLE", warm ? "false" : "true"},
                                                  {"MESA_SHADER_CACHE_DIR", cacheDir},
                                                  {"MESA_GLSL_CACHE_DISABLE", warm ? "false" : "true"},
                                                  {"MESA_GLSL_CACHE_DIR", cacheDir}};
    std::string text;
    if (warm && RunSelf(args, variables, STDOUT_FILENO, &text) != 0) return false;  // fills the cache
    text.clear();
    if (RunSelf(args, variables, STDOUT_FILENO, &text) != 0) return false;
    // Skips whatever was printed before the tag. Without a tag, find gives npos, min turns that
    // into the text's length, and the empty rest makes the extraction below fail.
    std::istringstream fields(text.substr(std::min(text.find("live-result"), text.size())));
    std::string tag;
    f->caseName = Cases()[index].name;
    f->noop = noop;
    f->warm = warm;
    return static_cast<bool>(fields >> tag >> f->instantiate >> f->first >> f->steady >> f->change >> f->later >>
                             f->laterAt >> f->held);
}

void PrintTable(const std::vector<LiveFigures>& figures, bool noop, bool warm) {
    std::printf("\n%s, disk cache %s (ms; change and later as time over the steady frame)\n",
                noop ? "no-op driver (GALLIUM_NOOP=1)" : "llvmpipe", warm ? "warm" : "off (cold)");
    std::printf("%-32s %8s %8s %8s %9s %9s %7s %8s\n", "change", "inst", "first", "steady", "change+", "later+",
                "at s", "held");
    double worstChange = 0, worstLater = 0, worstInst = 0;
    for (const LiveFigures& f : figures) {
        std::printf("%-32s %8.1f %8.1f %8.1f %+9.1f %+9.1f %7.2f %8.1f\n", f.caseName.c_str(), f.instantiate, f.first,
                    f.steady, f.change - f.steady, f.later - f.steady, f.laterAt, f.held);
        worstChange = std::max(worstChange, f.change - f.steady);
        worstLater = std::max(worstLater, f.later - f.steady);
        worstInst = std::max(worstInst, f.instantiate);
    }
    std::printf("worst: change +%.1f ms, later +%.1f ms, instantiate %.1f ms\n", worstChange, worstLater, worstInst);
}

}  // namespace

int RunLive(const Options& opt) {
    // mkdtemp writes the final name into this array, so it has to be writable, and cacheRoot
    // points into it.
    char dirTemplate[] = "/tmp/qv-bench-cache-XXXXXX";
    const char* cacheRoot = mkdtemp(dirTemplate);
    if (!cacheRoot) return Fail("cannot create the cache directory");
    std::printf("qv-bench --live: %dx%d, the walking sample, a frame per glFinish; each case in a fresh process:\n"
                "%d s of the starting state, the change, then %d s; host clock %d fps under the no-op driver\n"
                "(frames on the thread's CPU clock), %d fps on llvmpipe (%s)\n",
                kLiveSize.width, kLiveSize.height, kBeforeSeconds, kAfterSeconds, kNoopFps, kLlvmpipeFps,
                opt.singleThread ? "process CPU clock, drawing on the calling thread" : "wall clock");
    std::printf("inst: instantiate; first: the first frame; steady: median of the %d frames before the change;\n"
                "change+: the frame after it (a drag: its first frame); later+: the slowest frame after that\n"
                "(a drag's %d frames and the %d s after them), at s seconds after the change; held: median of\n"
                "the last %d frames\n",
                kMedianFrames, kDragFrames, kAfterSeconds, kMedianFrames);
    std::fflush(stdout);
    int status = 0;
    // --quick: the no-op driver only.
    const std::vector<bool> drivers = opt.quick ? std::vector<bool>{true} : std::vector<bool>{true, false};
    for (bool noop : drivers)
        for (bool warm : {false, true}) {
            std::vector<LiveFigures> figures;
            for (size_t k = 0; k < Cases().size(); ++k) {
                // A negative liveCase means all cases.
                if (opt.liveCase >= 0 && static_cast<size_t>(opt.liveCase) != k) continue;
                // Each case's warm cache is its own, filled by a first run of the case.
                const std::string dir = std::string(cacheRoot) + "/" + (noop ? "noop-" : "lp-") + std::to_string(k);
                std::fprintf(stderr, "qv-bench: live %s, cache %s: %s\n", noop ? "no-op" : "llvmpipe",
                             warm ? "warm" : "cold", Cases()[k].name);
                LiveFigures f;
                if (!RunCase(opt, k, noop, dir.c_str(), warm, &f)) {
                    // A failed case is left out of the table and sets the exit status, but the
                    // remaining cases still run.
                    status = Fail(std::string("the live run of ") + Cases()[k].name + " failed");
                    continue;
                }
                figures.push_back(f);
            }
            PrintTable(figures, noop, warm);
            std::fflush(stdout);
        }
    std::error_code ignored;
    // With the error code overload a failed clean-up does not throw and leaves the exit status
    // alone.
    std::filesystem::remove_all(cacheRoot, ignored);
    return status;
}

}  // namespace qvbench
