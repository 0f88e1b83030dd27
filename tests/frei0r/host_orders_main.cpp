// qv-frei0r-orders: the filter loaded and unloaded as editors and ffmpeg do it, in orders that
// used to crash or leak.
//   qv-frei0r-orders order [--filter PATH]
//       a worker thread draws one frame; the main thread then calls f0r_destruct, f0r_deinit
//       and dlclose while the worker still lives; then the worker ends. Exit 0 when the
//       process survives the worker's end (the library must stay mapped under a host's
//       threads that made GL calls through it).
//   qv-frei0r-orders cycles N [--filter PATH]
//       N times: dlopen, f0r_init, construct, one frame, destruct, f0r_deinit, dlclose. The
//       process's threads and resident memory (/proc/self/status) after cycle kWarmCycle (the
//       driver's caches filled) and after the last must agree: no more threads, and memory
//       within kRssMarginKb (a load used to keep five threads and 1 to 2.5 MB, so 15 loads
//       more showed 75 threads and 15 MB or more).
// Prints what it measured; exit 1 on a failure, 2 on bad usage.
#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/animated_sample.h"

extern "C" {
#include <frei0r.h>
}

namespace {

constexpr int kWidth = 48, kHeight = 32;
constexpr long kRssMarginKb = 6 * 1024;
constexpr int kWarmCycle = 5;

struct Filter {
    void* library = nullptr;
    decltype(&f0r_init) init = nullptr;
    decltype(&f0r_deinit) deinit = nullptr;
    decltype(&f0r_construct) construct = nullptr;
    decltype(&f0r_destruct) destruct = nullptr;
    decltype(&f0r_update) update = nullptr;

    bool Load(const std::string& path) {
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "qv-frei0r-orders: %s\n", dlerror());
            return false;
        }
        init = reinterpret_cast<decltype(init)>(dlsym(library, "f0r_init"));
        deinit = reinterpret_cast<decltype(deinit)>(dlsym(library, "f0r_deinit"));
        construct = reinterpret_cast<decltype(construct)>(dlsym(library, "f0r_construct"));
        destruct = reinterpret_cast<decltype(destruct)>(dlsym(library, "f0r_destruct"));
        update = reinterpret_cast<decltype(update)>(dlsym(library, "f0r_update"));
        return init && deinit && construct && destruct && update && init() == 1;
    }
    void Unload() {
        deinit();
        dlclose(library);
        library = nullptr;
    }
};

bool DrawOne(const Filter& filter, f0r_instance_t instance, int frame) {
    const qvhost::Image in = qvhost::MakeAnimatedSample(kWidth, kHeight, frame, 25.0);
    std::vector<uint8_t> out(in.rgba.size(), 0);
    filter.update(instance, frame / 25.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                  reinterpret_cast<uint32_t*>(out.data()));
    return out != in.rgba;  // the effect drew (a frame passed through would equal its input)
}

// "Threads:" and "VmRSS:" of /proc/self/status.
void Measure(long* threads, long* rssKb) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) *threads = std::atol(line.c_str() + 8);
        if (line.rfind("VmRSS:", 0) == 0) *rssKb = std::atol(line.c_str() + 6);
    }
}

int Order(const std::string& path) {
    Filter filter;
    if (!filter.Load(path)) return 1;
    f0r_instance_t instance = filter.construct(kWidth, kHeight);
    if (instance == nullptr) return 1;
    std::mutex mutex;
    std::condition_variable changed;
    bool drawn = false, drewEffect = false, unloaded = false;
    std::thread worker([&] {
        const bool ok = DrawOne(filter, instance, 0);
        std::unique_lock<std::mutex> lock(mutex);
        drawn = true;
        drewEffect = ok;
        changed.notify_all();
        changed.wait(lock, [&] { return unloaded; });
        // The thread ends here, after the library was closed under it.
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return drawn; });
    }
    filter.destruct(instance);
    filter.Unload();
    {
        std::lock_guard<std::mutex> lock(mutex);
        unloaded = true;
        changed.notify_all();
    }
    worker.join();
    std::printf("worker drew %s, library closed before the worker ended: survived\n",
                drewEffect ? "the effect" : "NOTHING (frame passed through)");
    return drewEffect ? 0 : 1;
}

int Cycles(const std::string& path, int cycles) {
    long threadsWarm = 0, rssWarm = 0, threadsEnd = 0, rssEnd = 0;
    for (int c = 1; c <= cycles; ++c) {
        Filter filter;
        if (!filter.Load(path)) return 1;
        f0r_instance_t instance = filter.construct(kWidth, kHeight);
        if (instance == nullptr) return 1;
        const bool drew = DrawOne(filter, instance, c);
        filter.destruct(instance);
        filter.Unload();
        if (!drew) {
            std::printf("cycle %d: the frame passed through\n", c);
            return 1;
        }
        long threads = 0, rss = 0;
        Measure(&threads, &rss);
        std::printf("cycle %d: %ld threads, %ld kB resident\n", c, threads, rss);
        if (c == kWarmCycle) threadsWarm = threads, rssWarm = rss;
        threadsEnd = threads, rssEnd = rss;
    }
    const bool flat = threadsEnd <= threadsWarm && rssEnd <= rssWarm + kRssMarginKb;
    std::printf("after cycle %d: %ld threads, %ld kB; after cycle %d: %ld threads, %ld kB: %s\n", kWarmCycle, threadsWarm, rssWarm,
                cycles, threadsEnd, rssEnd, flat ? "flat" : "GROWING");
    return flat ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = QV_FREI0R_PATH;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--filter" && i + 1 < argc)
            path = argv[++i];
        else
            args.push_back(argv[i]);
    }
    if (args.size() == 1 && args[0] == "order") return Order(path);
    if (args.size() == 2 && args[0] == "cycles" && std::atoi(args[1].c_str()) > kWarmCycle + 5)
        return Cycles(path, std::atoi(args[1].c_str()));
    std::fprintf(stderr, "usage: qv-frei0r-orders order | cycles N (N > 10) [--filter PATH]\n");
    return 2;
}
