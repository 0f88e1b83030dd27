#include "media/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace qvmedia {
namespace {

volatile std::sig_atomic_t g_stop = 0;
// Set before the handler is installed, only read by it.
int g_secondExitCode = -1;
const char* g_secondMessage = nullptr;
size_t g_secondMessageLength = 0;

void OnSignal(int signal) {
    if (g_stop != 0 && g_secondExitCode >= 0) {
        if (g_secondMessage) {
            const ssize_t written = write(STDERR_FILENO, g_secondMessage, g_secondMessageLength);
            (void)written;
        }
        _exit(g_secondExitCode);
    }
    g_stop = signal;
}

}  // namespace

const volatile std::sig_atomic_t* CatchStopSignals(const StopSignalOptions& options) {
    g_secondExitCode = options.secondStopExitCode;
    g_secondMessage = options.secondStopMessage;
    g_secondMessageLength = options.secondStopMessage ? std::strlen(options.secondStopMessage) : 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);  // one stop signal at a time: the second sees the first's flag
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (options.hangup) sigaction(SIGHUP, &action, nullptr);
    return &g_stop;
}

}  // namespace qvmedia
