// Command line of qv-bench and what follows from it: the sizes and the no-op run's frames.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qvbench {

struct Options {
    bool quick = false;
    int frames = 9;       // timed frames per measurement and size (GPU run)
    int cpuFrames = 120;  // steady frames in the no-op run
    std::string plugin = QV_PLUGIN_PATH;
    bool noopChild = false;    // internal: this process is the GALLIUM_NOOP child
    bool stagesChild = false;  // internal: this process is the FX_PASS_TIMES child
    bool debris = false;       // the debris scenarios instead of the default three
    bool singleThread = false; // llvmpipe draws on the calling thread; frames timed on the CPU clock
    bool gpuOnly = false;      // no CPU and stage runs: for quick before/after comparisons
    bool live = false;         // the live-change run instead (bench/live_change_run.h)
    bool frei0rRun = false;    // the frei0r filter's cost instead (bench/frei0r_run.h)
    bool obsRun = false;       // the OBS filter's cost instead (bench/obs_run.h)
    bool networkRun = false;   // the person network's run instead (bench/network_run.h)
#ifdef QV_FREI0R_PATH
    std::string frei0r = QV_FREI0R_PATH;
#else
    std::string frei0r;
#endif
    int liveCase = -1;         // --live: only this case; internal with --live-child
    int liveChild = -1;        // internal: this process runs that live case
    bool keyer = false;        // Quor Alpha against Quor Vantor instead (bench/keyer_run.h)
    std::string keyerChild;    // internal: "stages" or "noop", a child of the keyer run
#ifdef QV_ALPHA_PATH
    std::string alpha = QV_ALPHA_PATH;
#else
    std::string alpha;
#endif
};

struct Size {
    int width;
    int height;
};

void Usage(FILE* out);
// Exits with status 0 after printing the usage for --help.
bool ParseArgs(int argc, char** argv, Options* o);

// The no-op run times blocks of this many frames.
constexpr int kCpuBlock = 10;
int CpuBlocks(const Options& o);
int CpuFrames(const Options& o);

std::vector<Size> Sizes(const Options& o);

}  // namespace qvbench
