// qv-frei0r-threads: two instances of the frei0r filter, as MLT's parallel processing or two
// tracks of an editor make them. Each made, driven through a sequence of frames with a look
// that keeps histories, and destroyed: first one after the other on one thread, then both at
// once on two threads (made at the same moment). The frames of the two runs must be equal.
// Then sequence 0 once more while the other thread lives a whole filter's life again and again
// beside it (f0r_init, an instance, a frame, f0r_destruct, f0r_deinit: what MLT does to list the
// filter in an editor): the drawing instance's frames must still equal the first run's.
// Built with -fsanitize=thread (scripts/test-threads.sh) it is the ThreadSanitizer leg of the
// filter. Exit 1 on any difference or failure.
//   qv-frei0r-threads [--frames N] [--filter PATH]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "testhost/crash_backtrace.h"
#include "tests/threads/start_together.h"
#include "frei0r/frei0r_library.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

constexpr int kWidth = 64, kHeight = 48;

// Sequence `s`: its own look and its own stretch of the sample.
Frames RunSequence(const qvfrei0r::Frei0rApi& api, int s, int frames) {
    Frames out;
    f0r_instance_t instance = api.construct(kWidth, kHeight);
    if (instance == nullptr) return out;
    const char* scope = "Person";
    const char* material = s == 0 ? "Sparks" : "Gas Fire";
    const char* palette = s == 0 ? "Thermal" : "Night";
    double debris = 1.0, blur = s == 0 ? 0.1 : 0.4;
    api.set(instance, &scope, 18);
    api.set(instance, &material, 15);
    api.set(instance, &palette, 0);
    api.set(instance, &debris, 12);
    api.set(instance, &blur, 1);
    for (int n = 0; n < frames; ++n) {
        const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, n + 10 * s, 25.0);
        std::vector<uint8_t> result(in.rgba.size());
        // Sequence 1 in milliseconds, as ffmpeg counts.
        const double time = s == 0 ? n / 25.0 : n * 40.0;
        api.update(instance, time, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                   reinterpret_cast<uint32_t*>(result.data()));
        out.push_back(std::move(result));
    }
    api.destruct(instance);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qvtesthost::InstallCrashBacktrace();
    int frames = 6;
    std::string path = QV_FREI0R_PATH;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--frames") frames = std::atoi(argv[i + 1]);
        else if (arg == "--filter") path = argv[i + 1];
    }
    std::string error;
    const qvfrei0r::Frei0rApi api = qvfrei0r::LoadFrei0r(path, &error);
    if (!api.ready || frames < 1) {
        std::fprintf(stderr, "qv-frei0r-threads: %s\n", api.ready ? "at least one frame" : error.c_str());
        return 2;
    }

    Frames oneThread[2], twoThreads[2];
    for (int s = 0; s < 2; ++s) oneThread[s] = RunSequence(api, s, frames);

    qvthreads::RunTwoTogether([&](int s) { twoThreads[s] = RunSequence(api, s, frames); });

    Frames besideListings;
    int listings = 0;
    qvthreads::RunTwoTogether([&](int t) {
        if (t == 0) {
            besideListings = RunSequence(api, 0, frames);
            return;
        }
        for (int n = 0; n < 2 * frames; ++n) {
            if (api.init() != 1) continue;
            f0r_instance_t listing = api.construct(kWidth, kHeight);
            if (listing != nullptr) {
                const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, n, 25.0);
                std::vector<uint8_t> out(in.rgba.size());
                api.update(listing, 0.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                           reinterpret_cast<uint32_t*>(out.data()));
                api.destruct(listing);
                ++listings;
            }
            api.deinit();
        }
    });

    bool ok = true;
    for (int s = 0; s < 2; ++s) {
        int differing = 0;
        for (size_t n = 0; n < twoThreads[s].size() && n < oneThread[s].size(); ++n)
            differing += twoThreads[s][n] != oneThread[s][n];
        const bool complete = static_cast<int>(oneThread[s].size()) == frames &&
                              static_cast<int>(twoThreads[s].size()) == frames;
        std::printf("sequence %d: %zu and %zu frames, %d differ between one thread and two\n", s, oneThread[s].size(),
                    twoThreads[s].size(), differing);
        ok &= complete && differing == 0;
    }
    int differingBeside = 0;
    for (size_t n = 0; n < besideListings.size() && n < oneThread[0].size(); ++n)
        differingBeside += besideListings[n] != oneThread[0][n];
    std::printf("sequence 0 beside %d filter lives on the other thread: %zu frames, %d differ\n", listings,
                besideListings.size(), differingBeside);
    ok &= static_cast<int>(besideListings.size()) == frames && differingBeside == 0 && listings == 2 * frames;
    std::printf("%s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
