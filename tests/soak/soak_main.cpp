// qv-soak: runs the soak (soak.h) and prints its figures; exit 1 when it did not pass.
//   qv-soak [--frames N] [--viewport-every N] [--size WxH] [--seed N] [--plugin PATH] [--any-controls] [--verbose]
// --any-controls: a plug-in without Quor Vantor's Render_Scale and Material (Quor Alpha).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testhost/crash_backtrace.h"
#include "tests/soak/soak.h"

int main(int argc, char** argv) {
    qvtesthost::InstallCrashBacktrace();
    qvsoak::SoakOptions options;
    options.pluginPath = QV_PLUGIN_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--any-controls") {
            options.cycledControls = false;
        } else if (next && arg == "--frames") {
            options.frames = std::atoi(argv[++i]);
        } else if (next && arg == "--viewport-every") {
            options.viewportEvery = std::atoi(argv[++i]);
        } else if (next && arg == "--seed") {
            options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (next && arg == "--plugin") {
            options.pluginPath = argv[++i];
        } else if (next && arg == "--size" && std::sscanf(next, "%dx%d", &options.width, &options.height) == 2) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--viewport-every N] [--size WxH] [--seed N] [--plugin PATH] [--any-controls] [--verbose]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.frames < 1 || options.width < 16 || options.height < 16) {
        std::fprintf(stderr, "qv-soak: at least one frame and a size of at least 16x16\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // checkpoint lines as they come
    const qvsoak::SoakReport report = qvsoak::RunSoak(options);
    std::fputs(report.Describe().c_str(), stdout);
    std::string why;
    if (!report.Passed(&why)) {
        std::printf("FAILED: %s\n", why.c_str());
        return 1;
    }
    std::printf("passed\n");
    return 0;
}
