// Ctrl-C and SIGTERM for the host tools: the handler only sets a flag that the tool's loop
// and its ffmpeg pipes look at, so a stop removes unfinished outputs instead of leaving them.
#pragma once

#include <csignal>

namespace qvhost {

// Installs the handler (no SA_RESTART: a blocked pipe read or write returns at once) and
// returns the flag, non-zero once a stop signal came.
const volatile std::sig_atomic_t* CatchStopSignals();

}  // namespace qvhost
