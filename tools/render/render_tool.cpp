// qv-render: renders pictures and clips through an FFGL plug-in (by default the built Quor
// Vantor) on a headless OpenGL 4.1 core context, as a host would: the built-in animated or
// still sample, a PNG, or any video or image sequence ffmpeg reads; out as the last frame,
// a video, numbered PNGs and a contact sheet. `qv-render --help` lists the options.
//
// Ctrl-C or SIGTERM stops the render and removes everything it was writing; outputs appear
// under their names only when complete. Renders are reproducible: the plug-in runs with
// FX_DEMO_CLOCK, its frame clock following the host time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/render/progress_bar.h"
#include "tools/render/render_options.h"
#include "media/render_session.h"
#include "media/stop_signals.h"

int main(int argc, char** argv) {
    qvrender::ToolOptions options;
    std::string error;
    if (!qvrender::ParseToolOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "qv-render: %s\n", error.c_str());
        qvrender::PrintUsage(stderr);
        return qvmedia::ExitCode(qvmedia::RenderStatus::BadRequest);
    }
    if (options.help) {
        qvrender::PrintUsage(stdout);
        return 0;
    }
    const volatile std::sig_atomic_t* stop = qvmedia::CatchStopSignals();
    // An offline host: the plug-in's frame clock follows the host time given per frame
    // instead of the wall clock, so grain and anything else timed come out the same on
    // every run, however fast the machine renders. Unset unless the caller chose otherwise.
    setenv("FX_DEMO_CLOCK", "1", 0);

    const bool showProgress = options.progress == qvrender::ToolOptions::Progress::On ||
                              (options.progress == qvrender::ToolOptions::Progress::Auto && isatty(STDERR_FILENO));
    qvrender::ProgressBar bar;
    qvmedia::RenderCallbacks callbacks;
    callbacks.cancel = stop;
    callbacks.log = [&](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (showProgress) callbacks.progress = [&](long done, long total) { bar.Update(done, total); };

    const qvmedia::RenderStatus status = qvmedia::RunRender(options.request, callbacks, &error);
    bar.Finish();
    if (status != qvmedia::RenderStatus::Ok) std::fprintf(stderr, "qv-render: %s\n", error.c_str());
    return qvmedia::ExitCode(status);
}
