// qv-live: a preview window for an FFGL plug-in (by default the built Quor Vantor). It plays
// the built-in samples, a picture, a clip in a loop or a camera through the plug-in, driven
// as qv-render drives it, with a control panel built from the plug-in's own parameters and a
// readout of the frame time, the plug-in's share and its per-stage GPU times.
// `qv-live --help` lists the options; `--frames N` with `--snapshot` or `--screenshot` makes
// it a headless tool for tests and scripts (under xvfb-run).
//
// Ctrl-C, SIGTERM and SIGHUP (the terminal closed) end the run keeping what it made (exit 130);
// a second one ends it at once. The plug-in's per-stage report needs FX_PASS_TIMES when it loads, so qv-live sets it. With
// --fps the plug-in runs with FX_DEMO_CLOCK, its frame clock following the stepped host
// clock, so that a run gives the pictures qv-render gives.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/live/live_options.h"
#include "tools/live/live_session.h"
#include "tools/live/stage_times_tap.h"
#include "media/stop_signals.h"

int main(int argc, char** argv) {
    qvlive::LiveOptions options;
    std::string error;
    if (!qvlive::ParseLiveOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "qv-live: %s\n", error.c_str());
        qvlive::PrintLiveUsage(stderr);
        return qvmedia::ExitCode(qvmedia::RenderStatus::BadRequest);
    }
    if (options.help) {
        qvlive::PrintLiveUsage(stdout);
        return 0;
    }
    qvlive::LiveCallbacks callbacks;
    qvmedia::StopSignalOptions stops;
    stops.hangup = true;
    stops.secondStopExitCode = qvmedia::ExitCode(qvmedia::RenderStatus::Interrupted);
    stops.secondStopMessage = "\nqv-live: stopped at once; the recording keeps what was written (ffmpeg ends the file)\n";
    callbacks.cancel = qvmedia::CatchStopSignals(stops);
    callbacks.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (options.rateGiven) setenv("FX_DEMO_CLOCK", "1", 0);
    setenv("FX_PASS_TIMES", "1", 0);
    qvlive::StageTimesTap tap;
    if (tap.Start()) callbacks.stageTimes = [&tap](qvtesthost::PassTimes* ms) { return tap.Latest(ms); };

    const qvmedia::RenderStatus status = qvlive::RunLive(options, callbacks, &error);
    tap.Stop();
    if (status != qvmedia::RenderStatus::Ok) std::fprintf(stderr, "qv-live: %s\n", error.c_str());
    return qvmedia::ExitCode(status);
}
