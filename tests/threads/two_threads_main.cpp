// qv-two-threads: two host outputs rendering at once. Two sequences (render_sequence.h), each
// in its own GL context, run first one after the other on one thread, then at the same time
// on two threads; the frames of the two runs must agree, every display text must be the
// querying instance's own, and no call may break the host contract. Exit 1 when any of that
// fails. Built with -fsanitize=thread it is also the ThreadSanitizer leg's host.
//   qv-two-threads [--rounds N] [--frames N] [--size WxH] [--plugin PATH]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testhost/crash_backtrace.h"
#include "host/egl_context.h"
#include "tests/threads/render_sequence.h"
#include "tests/threads/start_together.h"

namespace {

using qvthreads::SequenceOptions;
using qvthreads::SequenceResult;

// Until a specialised main program or debris material copy has been built on the driver's
// threads the full program draws; the two agree within one 8-bit step.
constexpr int kTolerance = 1;

bool Report(const char* run, int sequence, const SequenceResult& r) {
    bool ok = r.error.empty() && r.failedFrames == 0 && r.displayMismatches == 0 && r.violations.empty();
    const std::string first = r.firstMismatch.empty() ? "" : " (first: " + r.firstMismatch + ")";
    std::printf("%s, sequence %d: %zu frames, %d failed, %d display queries, %d wrong%s\n", run, sequence,
                r.frames.size(), r.failedFrames, r.displayQueries, r.displayMismatches, first.c_str());
    if (!r.error.empty())
        std::printf("  error: %s\n", r.error.c_str());
    for (const std::string& v : r.violations)
        std::printf("  host contract: %s\n", v.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    qvtesthost::InstallCrashBacktrace();
    // A line at a time, so that a crash still shows how far the run got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SequenceOptions options;
    options.pluginPath = QV_PLUGIN_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (hasValue && arg == "--rounds") {
            options.rounds = std::atoi(argv[++i]);
        } else if (hasValue && arg == "--frames") {
            options.frames = std::atoi(argv[++i]);
        } else if (hasValue && arg == "--plugin") {
            options.pluginPath = argv[++i];
        } else if (hasValue && arg == "--size" && std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) == 2) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--frames N] [--size WxH] [--plugin PATH]\n", argv[0]);
            return 2;
        }
    }
    if (options.rounds < 1 || options.frames < 2 || options.width < 16 || options.height < 16) {
        std::fprintf(stderr, "qv-two-threads: at least one round of two frames at 16x16 or more\n");
        return 2;
    }
    // Frames follow the host's time, not the wall clock, so that runs can be compared.
    setenv("FX_DEMO_CLOCK", "1", 1);

    qvhost::HeadlessGL gl;
    std::string error;
    qvhost::HeadlessGL::ContextId contexts[2];
    for (auto& context : contexts) {
        // Made current once here, so each context's GL entry points are loaded before the threads start.
        context = gl.CreateContext(&error);
        if (context < 0 || !gl.MakeCurrent(context, &error) || !gl.ReleaseCurrent()) {
            std::fprintf(stderr, "qv-two-threads: %s\n", error.c_str());
            return 1;
        }
    }

    SequenceOptions sequences[2] = {options, options};
    sequences[1].sequence = 1;

    SequenceResult oneThread[2];
    for (int s = 0; s < 2; ++s)
        oneThread[s] = qvthreads::RunSequence(gl, contexts[s], sequences[s]);

    // Both threads wait at the gate so that their first calls come together.
    SequenceResult twoThreads[2];
    std::printf("one thread: both sequences done\n");
    qvthreads::RunTwoTogether([&](int s) { twoThreads[s] = qvthreads::RunSequence(gl, contexts[s], sequences[s]); });
    std::printf("two threads: both sequences done\n");

    bool ok = true;
    for (int s = 0; s < 2; ++s) {
        ok &= Report("one thread ", s, oneThread[s]);
        ok &= Report("two threads", s, twoThreads[s]);
        const int difference = qvthreads::LargestDifference(oneThread[s], twoThreads[s]);
        std::printf("sequence %d: largest difference between the runs %d (allowed %d)\n", s, difference, kTolerance);
        ok &= difference >= 0 && difference <= kTolerance && !oneThread[s].frames.empty();
    }
    std::printf("%s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
