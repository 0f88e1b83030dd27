// Ctrl-C and SIGTERM for the host tools: the handler only sets a flag that the tool's loop
// and its ffmpeg pipes look at. qv-render then removes its unfinished outputs; qv-live, whose
// take cannot be made again, finishes them, and asks for SIGHUP too and for a second signal
// to end it at once.
#pragma once

#include <csignal>

namespace qvmedia {

struct StopSignalOptions {
    bool hangup = false;  // SIGHUP (the terminal closed) stops as SIGINT does
    // A second stop signal ends the process at once with this code (none when negative),
    // after writing `secondStopMessage` to standard error.
    int secondStopExitCode = -1;
    const char* secondStopMessage = nullptr;
};

// Installs the handler (no SA_RESTART: a blocked pipe read or write returns at once) and
// returns the flag, the number of the first stop signal once one came, else 0.
const volatile std::sig_atomic_t* CatchStopSignals(const StopSignalOptions& options = {});

}  // namespace qvmedia
