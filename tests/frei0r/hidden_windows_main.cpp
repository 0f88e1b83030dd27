// qv-frei0r-windows (Windows): the filter's hidden GL windows do not pile up when instances are
// made on one thread and destroyed on another, as MLT makes them on its render threads and ends
// them on its main thread. Each of kRounds rounds: a worker thread that lives through all
// rounds (and never reads its messages) makes kPerRound instances and draws a frame with each;
// the main thread destroys them. After every round the process may hold at most one hidden
// window per thread that used a context (2), however many instances came and went. Exit 1
// when more are left, or an instance cannot be made or does not draw.
//   qv-frei0r-windows [--filter PATH]
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testhost/animated_sample.h"
#include "frei0r/frei0r_library.h"

namespace {

constexpr int kWidth = 32, kHeight = 24, kRounds = 4, kPerRound = 6;
constexpr int kMostWindows = 2;

int OurGlWindows() {
    struct Count {
        DWORD process;
        int windows = 0;
    } count{GetCurrentProcessId()};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Count*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (process == c->process && std::strcmp(name, "QuorVantorGLWindow") == 0) ++c->windows;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.windows;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = "quor_vantor.dll";
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--filter") path = argv[i + 1];
    std::string error;
    const qvfrei0r::Frei0rApi api = qvfrei0r::LoadFrei0r(path, &error);
    if (!api.ready) {
        std::fprintf(stderr, "qv-frei0r-windows: %s\n", error.c_str());
        return 1;
    }
    std::mutex mutex;
    std::condition_variable turn;
    int round = 0, made = -1;  // the worker's round done when made == round
    bool drew = true;
    std::vector<f0r_instance_t> instances;
    std::thread worker([&] {
        for (int r = 0; r < kRounds; ++r) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                turn.wait(lock, [&] { return round == r; });
            }
            std::vector<f0r_instance_t> these;
            for (int n = 0; n < kPerRound; ++n) {
                f0r_instance_t instance = api.construct(kWidth, kHeight);
                if (instance == nullptr) continue;
                const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, n, 25.0);
                std::vector<uint8_t> out(in.rgba.size());
                api.update(instance, 0.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                           reinterpret_cast<uint32_t*>(out.data()));
                if (out == in.rgba) drew = false;
                these.push_back(instance);
            }
            std::lock_guard<std::mutex> lock(mutex);
            instances = these;
            made = r;
            turn.notify_all();
        }
        // Alive until the last count: a thread's windows go when it ends.
        std::unique_lock<std::mutex> lock(mutex);
        turn.wait(lock, [&] { return round == kRounds; });
    });
    bool ok = true;
    for (int r = 0; r < kRounds; ++r) {
        std::vector<f0r_instance_t> these;
        {
            std::unique_lock<std::mutex> lock(mutex);
            round = r;
            turn.notify_all();
            turn.wait(lock, [&] { return made == r; });
            these = instances;
        }
        for (f0r_instance_t instance : these) api.destruct(instance);
        const int windows = OurGlWindows();
        std::printf("round %d: %zu instances made on the worker, destroyed here; %d hidden windows\n", r + 1,
                    these.size(), windows);
        ok = ok && static_cast<int>(these.size()) == kPerRound && windows <= kMostWindows;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        round = kRounds;
        turn.notify_all();
    }
    worker.join();
    if (!drew) std::printf("an instance passed its frame through\n");
    ok = ok && drew;
    std::printf("%s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
