/*
 * Sends each message and a newline to both outputs, flushing stdout every time.
 */
#include "shell/log.h"

#include <cstdio>

#include "platform/os.h"

void LogMessage(const std::string& text) {
    platform::DebuggerOutput(text.c_str());
    platform::DebuggerOutput("\n");
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
