/*
 * Fills an Options record from the command line and derives from it the picture sizes and the
 * length of the no-op run. ParseArgs goes through argv once, left to right, comparing each word
 * with the known switches; a switch with a value takes the following word too. The first word it
 * cannot accept ends the parse with a message on stderr and false, and what was stored before that
 * stays in the record. CpuBlocks, CpuFrames and Sizes only read the record, so they belong after a
 * successful parse.
 */
#include "bench/bench_options.h"

#include <cstdlib>

namespace qvbench {

// The defaults quoted here (9 frames, 120 steady frames, the two sizes, multiples of 10) are plain
// text, so a change to Options, kCpuBlock or Sizes needs the same change here. The switches ending
// in -child are accepted by ParseArgs but left out, since the bench passes them to itself.
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: qv-bench [--quick] [--debris] [--single-thread] [--gpu-only] [--frames N]\n"
                 "                [--cpu-frames M] [--plugin path/QuorVantor.so]\n"
                 "       qv-bench --live [--quick] [--single-thread] [--live-case K] [--plugin ...]\n"
                 "       qv-bench --frei0r [--single-thread] [--frames N] [--filter path/quor_vantor.so]\n"
                 "       qv-bench --obs [--single-thread] [--frames N]\n"
                 "       qv-bench --network [--single-thread] [--frames N] [--plugin ...]\n"
                 "  --quick       1920x1080 only (default: 1920x1080 and 3840x2160)\n"
                 "  (default scenarios: \"moving\", the animated sample walking with every control at its\n"
                 "                default; \"still\", the sample picture; \"person\", walking with Scope \"Person\")\n"
                 "  --debris      debris scenarios instead: Scope \"Person\", Material \"Gas Fire\", Debris 1, the\n"
                 "                picture moved sideways every other frame, and the same without debris\n"
                 "  --single-thread  llvmpipe renders on the calling thread (LP_NUM_THREADS=0) and GPU\n"
                 "                frames are timed on the process CPU clock: slower, but the ratios stay\n"
                 "                steady on a shared machine whose other load skews wall-clock times\n"
                 "  --gpu-only    only the timed frames: no CPU run and no per-stage run\n"
                 "  --frames N    timed frames of each measurement per size, default 9\n"
                 "  --cpu-frames  steady frames of the CPU / GL object run (GALLIUM_NOOP=1), default 120\n"
                 "                (rounded up to a multiple of 10)\n"
                 "  --plugin      the plug-in to measure (default: the one built in this tree)\n"
                 "  --live        controls turned live: instantiate, first frame, the change frame and the\n"
                 "                slowest frame of the 4 s after it, per change, at 640x360, under the no-op\n"
                 "                driver and on llvmpipe (--quick: no-op only), disk cache off and warm\n"
                 "  --live-case K only the K-th change (from 0)\n"
                 "  --keyer       Quor Alpha's frame against Quor Vantor's default frame at 1920x1080, its\n"
                 "                stages (FX_PASS_TIMES) and CPU time (GALLIUM_NOOP=1) [--alpha path/QuorAlpha.so]\n"
                 "  --frei0r      the frei0r filter's own cost (upload, read back) over the effect's frame\n"
                 "                at 1920x1080 (--filter: the filter, default the one built in this tree)\n"
                 "  --obs         the OBS filter's own cost (state kept, copy out of sRGB) over the effect's frame\n"
                 "                at 1920x1080\n"
                 "  --network     the person network's run with each model against the effect's default\n"
                 "                frame of the same 1920x1080 picture, and its passes by kind\n");
}

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the word after the switch as a number. The loop's own i is captured by reference
        // and advanced, so the loop does not read the value as a switch: with "--frames 12" at i =
        // 1, 12 is read at 2 and the loop goes on at 3. The target is written only on success and
        // otherwise keeps its default.
        auto number = [&](int* value, int minimum) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qv-bench: %s needs a value\n", arg.c_str());
                return false;
            }
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // An unmoved end means no digits were found, and a character left at end means
            // trailing text such as "12x". The upper bound also catches the limit value strtol
            // returns on overflow and keeps the cast to int within range.
            if (end == argv[i] || *end != '\0' || v < minimum || v > 100000) {
                std::fprintf(stderr, "qv-bench: %s wants a whole number >= %d\n", arg.c_str(), minimum);
                return false;
            }
            *value = static_cast<int>(v);
            return true;
        };
        // Ends the process from inside the loop, so words after --help are not looked at, while a
        // bad word before it has already returned false.
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (arg == "--quick") {
            o->quick = true;
        } else if (arg == "--frames") {
            if (!number(&o->frames, 1)) return false;
        } else if (arg == "--cpu-frames") {
            if (!number(&o->cpuFrames, 1)) return false;
        } else if (arg == "--plugin") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qv-bench: --plugin needs a value\n");
                return false;
            }
            o->plugin = argv[++i];
        } else if (arg == "--single-thread") {
            o->singleThread = true;
        } else if (arg == "--gpu-only") {
            o->gpuOnly = true;
        } else if (arg == "--debris") {
            o->debris = true;
        } else if (arg == "--obs") {
            o->obsRun = true;
        } else if (arg == "--network") {
            o->networkRun = true;
        } else if (arg == "--frei0r") {
            // The test for a following word is part of the condition: a final "--filter" matches
            // no branch and ends as an unknown argument. --alpha and --keyer-child work the same
            // way.
            o->frei0rRun = true;
        } else if (arg == "--filter" && i + 1 < argc) {
            o->frei0r = argv[++i];
        } else if (arg == "--live") {
            o->live = true;
        } else if (arg == "--live-case") {
            // Cases count from 0, so 0 has to be accepted; the default -1 cannot be typed and so
            // stays distinct from a chosen case.
            if (!number(&o->liveCase, 0)) return false;
        } else if (arg == "--live-child") {
            if (!number(&o->liveChild, 0)) return false;
        } else if (arg == "--keyer") {
            o->keyer = true;
        } else if (arg == "--alpha" && i + 1 < argc) {
            o->alpha = argv[++i];
        } else if (arg == "--keyer-child" && i + 1 < argc) {
            o->keyerChild = argv[++i];
        } else if (arg == "--noop-child") {
            o->noopChild = true;
        } else if (arg == "--stages-child") {
            o->stagesChild = true;
        } else {
            std::fprintf(stderr, "qv-bench: unknown argument \"%s\"\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Division rounding up: 120 frames give 129 / 10 = 12 blocks, 125 give 134 / 10 = 13 and so 130
// frames. The parser's minimum of 1 guarantees at least one block.
int CpuBlocks(const Options& o) { return (o.cpuFrames + kCpuBlock - 1) / kCpuBlock; }
int CpuFrames(const Options& o) { return CpuBlocks(o) * kCpuBlock; }

// The GPU run takes the sizes in this order, and the first one carries the shader compilation in
// its initialisation time.
std::vector<Size> Sizes(const Options& o) {
    if (o.quick) return {{1920, 1080}};
    return {{1920, 1080}, {3840, 2160}};
}

}  // namespace qvbench
