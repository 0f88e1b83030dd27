/*
 * Installs an Xlib I/O error handler that names the lost display, runs the caller's last words and
 * ends the process. The handler is given nothing but the display, so the callback, exit code and
 * name lookup sit in globals, filled before it is installed.
 */
#include "tools/live/display_loss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qvlive {
namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using DisplayString = char* (*)(void* display);

std::function<void()> g_lastWords;
int g_exitCode = 1;
DisplayString g_displayString = nullptr;

int OnDisplayLost(void* display) {
    static bool lost = false;
    if (lost) _exit(g_exitCode);  // an X call in the last words found it again
    lost = true;
    const char* name = g_displayString ? g_displayString(display) : nullptr;
    std::fprintf(stderr, "qv-live: the X display %s was lost (the connection to the X server broke)\n",
                 name ? name : "");
    if (g_lastWords) g_lastWords();
    // _exit does not flush stdio, so whatever is still buffered in any stream is written here.
    std::fflush(nullptr);
    _exit(g_exitCode);
}

}  // namespace

bool WatchDisplayLoss(std::function<void()> lastWords, int exitCode) {
    // RTLD_NOLOAD only finds a library already in the process; it never brings libX11 in.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return false;
    auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    g_displayString = reinterpret_cast<DisplayString>(dlsym(x11, "XDisplayString"));
    if (!set) return false;
    g_lastWords = std::move(lastWords);
    g_exitCode = exitCode;
    set(OnDisplayLost);
    return true;
}

}  // namespace qvlive
