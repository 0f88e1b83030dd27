/*
 * Turns SIGINT and SIGTERM into a flag that callers poll. The handler just stores the signal
 * number, which is non-zero and async-signal-safe to write.
 */
#include "tools/render/stop_signals.h"

#include <signal.h>

namespace qvhost {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int signal) { g_stop = signal; }

}  // namespace

const volatile std::sig_atomic_t* CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return &g_stop;
}

}  // namespace qvhost
