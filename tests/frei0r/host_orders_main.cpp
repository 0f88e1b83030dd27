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
//   qv-frei0r-orders paused [--filter PATH]
//       an editor paused on a frame of a look with histories (Motion Mode "Motion", debris,
//       inertia on the keyed performer): frame 5 drawn again four times at its time must equal
//       the first drawing byte for byte; then Palette "Night" set while paused and frame 5 drawn
//       again must equal frame 5 of an instance that played frames 0 to 5 with "Night"
//       (within kPaletteTolerance), and differ from the "Crowd Heat" drawing.
//   qv-frei0r-orders frames IN_DIR OUT_DIR TIMES CONTROLS [--filter PATH]
//       IN_DIR/0000.png ... filtered into OUT_DIR/0000.png ... at TIMES (seconds, separated by
//       commas), with CONTROLS by position as ffmpeg takes them ("Thermal|0.25|..."): the frames
//       a host makes when it hands over those times in seconds.
// Prints what it measured; exit 1 on a failure, 2 on bad usage.
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testhost/animated_sample.h"
#include "host/image.h"
#include "testhost/png_io.h"

extern "C" {
#include <frei0r.h>
}

namespace {

constexpr int kWidth = 48, kHeight = 32;
constexpr long kRssMarginKb = 6 * 1024;
constexpr int kWarmCycle = 5;
// The same frames through the same calls: only the effect's own run-to-run noise may differ.
constexpr int kPaletteTolerance = 2;

struct Filter {
    void* library = nullptr;
    decltype(&f0r_set_param_value) set = nullptr;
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
        set = reinterpret_cast<decltype(set)>(dlsym(library, "f0r_set_param_value"));
        return init && deinit && construct && destruct && update && set && init() == 1;
    }
    void Unload() {
        deinit();
        dlclose(library);
        library = nullptr;
    }
};

bool DrawOne(const Filter& filter, f0r_instance_t instance, int frame) {
    const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, frame, 25.0);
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

std::vector<uint8_t> Frame(const Filter& filter, f0r_instance_t instance, int frame) {
    const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, frame, 25.0);
    std::vector<uint8_t> out(in.rgba.size(), 0);
    filter.update(instance, frame / 25.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                  reinterpret_cast<uint32_t*>(out.data()));
    return out;
}

f0r_instance_t HistoryLook(const Filter& filter, const char* palette) {
    f0r_instance_t instance = filter.construct(kWidth, kHeight);
    if (instance == nullptr) return nullptr;
    const char* options[][2] = {{"0", palette}, {"7", "Motion"}, {"15", "Sparks"}, {"18", "Person"}};
    for (auto& o : options) filter.set(instance, &o[1], std::atoi(o[0]));
    double debris = 1.0, inertia = 1.0;
    filter.set(instance, &debris, 12);
    filter.set(instance, &inertia, 17);
    return instance;
}

int Largest(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return a.size() == b.size() ? largest : 256;
}

int Paused(const std::string& path) {
    Filter filter;
    if (!filter.Load(path)) return 1;
    constexpr int kPausedOn = 5;
    f0r_instance_t paused = HistoryLook(filter, "Crowd Heat");
    f0r_instance_t fresh = HistoryLook(filter, "Night");
    if (paused == nullptr || fresh == nullptr) return 1;
    std::vector<uint8_t> first, night;
    for (int n = 0; n <= kPausedOn; ++n) {
        first = Frame(filter, paused, n);
        night = Frame(filter, fresh, n);
    }
    bool ok = true;
    for (int redraw = 1; redraw <= 4; ++redraw) {
        const int d = Largest(Frame(filter, paused, kPausedOn), first);
        std::printf("redraw %d of frame %d: largest difference %d from the first drawing\n", redraw, kPausedOn, d);
        ok &= d == 0;
    }
    const char* palette = "Night";
    filter.set(paused, &palette, 0);
    const std::vector<uint8_t> changed = Frame(filter, paused, kPausedOn);
    const int againstFresh = Largest(changed, night), againstOld = Largest(changed, first);
    std::printf("Palette \"Night\" set while paused: largest difference %d from a run with \"Night\" (at most %d), "
                "%d from the \"Crowd Heat\" drawing\n",
                againstFresh, kPaletteTolerance, againstOld);
    ok &= againstFresh <= kPaletteTolerance && againstOld > kPaletteTolerance;
    const int redrawn = Largest(Frame(filter, paused, kPausedOn), changed);
    std::printf("and drawn again: largest difference %d\n", redrawn);
    ok &= redrawn == 0;
    filter.destruct(paused);
    filter.destruct(fresh);
    filter.Unload();
    return ok ? 0 : 1;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

int Frames(const std::string& path, const std::string& inDir, const std::string& outDir, const std::string& times,
           const std::string& controls) {
    Filter filter;
    if (!filter.Load(path)) return 1;
    f0r_instance_t instance = nullptr;
    int n = 0;
    for (const std::string& time : Split(times, ',')) {
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.png", n++);
        qvhost::Image in;
        std::string error;
        if (!qvtesthost::ReadPng(inDir + name, &in, &error)) {
            std::fprintf(stderr, "qv-frei0r-orders: %s\n", error.c_str());
            return 1;
        }
        in = qvhost::ToFileLayout(in);
        if (instance == nullptr) {
            instance = filter.construct(in.width, in.height);
            if (instance == nullptr) return 1;
            int index = 0;
            for (const std::string& c : Split(controls, '|')) {
                char* end = nullptr;
                double number = std::strtod(c.c_str(), &end);
                const char* text = c.c_str();
                if (!c.empty() && *end == '\0')
                    filter.set(instance, &number, index);
                else if (!c.empty())
                    filter.set(instance, &text, index);
                ++index;
            }
        }
        qvhost::Image out = in;
        filter.update(instance, std::atof(time.c_str()), reinterpret_cast<const uint32_t*>(in.rgba.data()),
                      reinterpret_cast<uint32_t*>(out.rgba.data()));
        if (!qvtesthost::WritePng(outDir + name, out, &error)) {
            std::fprintf(stderr, "qv-frei0r-orders: %s\n", error.c_str());
            return 1;
        }
    }
    filter.destruct(instance);
    filter.Unload();
    std::printf("%d frames\n", n);
    return 0;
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
    if (args.size() == 1 && args[0] == "paused") return Paused(path);
    if (args.size() == 5 && args[0] == "frames") return Frames(path, args[1], args[2], args[3], args[4]);
    if (args.size() == 2 && args[0] == "cycles" && std::atoi(args[1].c_str()) > kWarmCycle + 5)
        return Cycles(path, std::atoi(args[1].c_str()));
    std::fprintf(stderr, "usage: qv-frei0r-orders order | paused | cycles N (N > 10) | frames IN OUT TIMES CONTROLS [--filter PATH]\n");
    return 2;
}
