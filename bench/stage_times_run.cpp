/*
 * Measures the pipeline stages in a child process and gathers the results in the parent. The child
 * renders each scenario at each size and writes a marker line to stderr before its frames, the
 * stream on which the plug-in's reports are expected too. The parent captures that text and walks
 * it line by line: a marker opens a new entry, and the reports after it fill that entry. Both
 * sides work out sizes and scenarios from their own options, which therefore have to agree.
 */
#include "bench/stage_times_run.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_fail.h"
#include "bench/child_run.h"
#include "bench/plugin_setup.h"
#include "bench/scenario_input.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "testhost/sample_picture.h"

namespace qvbench {

namespace {

// The plug-in reports every 30 render calls: the second report of each size covers 30 steady
// frames after 30 that warm up.
constexpr int kReportEvery = 30;
constexpr int kFramesPerSize = 2 * kReportEvery;

}  // namespace

double StageFigures::Total() const {
    double total = 0;
    for (double stage : ms)
        total += stage;
    return total;
}

std::vector<Size> StageSizes(const Options& opt) {
    if (opt.quick)
        return {{1920, 1080}};
    return {{1280, 720}, {1920, 1080}, {3840, 2160}};
}

int RunStagesChild(const Options& opt) {
    qvhost::HeadlessGL gl;
    qvhost::PluginHost host;
    DirectEntry entry;
    if (const int failed = SetUpPlugin(opt.plugin, "stage run", gl, host, entry)) return failed;
    std::string error;
    const std::vector<Scenario> scenarios = Scenarios(opt);
    for (Size size : StageSizes(opt)) {
        // One target serves all scenarios of a size; the instance and its input are made anew for
        // each.
        auto target = qvhost::HostFramebuffer::Create(size.width, size.height);
        // One scenario after the other: the plug-in's reports cover every instance's passes.
        for (size_t k = 0; k < scenarios.size(); ++k) {
            const ScenarioInput input = ScenarioInput::Create(scenarios[k].motion, size);
            std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(size.width, size.height, &error);
            if (!instance || !input.Valid() || !target.Valid()) return Fail("stage run: cannot set up " + error);
            if (!ConfigureScenario(scenarios[k], *instance)) return Fail("stage run: cannot set the scenario's parameters");
            std::fprintf(stderr, "stage-size %d %d %zu\n", size.width, size.height, k);
            // The marker has to be out before these frames' reports, because the parent credits a
            // report to the latest marker it has read.
            std::fflush(stderr);
            for (int n = 0; n < kFramesPerSize; ++n) {
                // The count restarts at 0 with each instance, so scenarios of the same motion get
                // the same clock steps and the same sequence of pictures.
                entry.FeedClock(instance->Id(), n);
                if (!entry.Frame(instance->Id(), input.Frame(n), target))
                    return Fail("process frame failed (stage run)");
            }
            instance->Deinstantiate();
        }
    }
    return 0;
}

int RunStages(const Options& opt, std::vector<StageFigures>* figures) {
    // Options that change the sizes or the scenario list must be passed on here, or the child
    // would measure a different set from the one counted at the end.
    std::vector<std::string> args = {"qv-bench", "--stages-child", "--plugin", opt.plugin};
    if (opt.quick) args.push_back("--quick");
    if (opt.debris) args.push_back("--debris");
    std::string text;
    if (RunSelf(args, "FX_PASS_TIMES", STDERR_FILENO, &text) != 0) {
        // The child's stderr was captured, so its own error message is seen only if it is printed
        // here.
        std::fputs(text.c_str(), stderr);
        return Fail("the per-stage run failed");
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Size size{};
        size_t scene = 0;
        if (std::sscanf(line.c_str(), "stage-size %d %d %zu", &size.width, &size.height, &scene) == 3) {
            figures->push_back(StageFigures{size, scene, {}});
            continue;
        }
        qvtesthost::PassTimes ms{};
        // Reports ahead of the first marker belong to no entry and are dropped; lines that do not
        // parse as a report are passed over.
        if (!figures->empty() && qvtesthost::ParsePassTimesLine(line, &ms))
            figures->back().ms = ms;  // the last report of a size wins
    }
    // Default options expect 3 sizes times 3 scenarios, 9 entries; quick with debris expects 1
    // times 2. The whole vector is counted, so it must come in empty.
    if (figures->size() != StageSizes(opt).size() * Scenarios(opt).size()) return Fail("the per-stage run gave no figures");
    return 0;
}

}  // namespace qvbench
