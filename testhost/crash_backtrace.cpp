#include "testhost/crash_backtrace.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SANITIZER_RUNTIME 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QV_SANITIZER_RUNTIME 1
#endif
#endif

namespace qvtesthost {
namespace {

struct FatalSignal {
    int number;
    const char* name;
};
constexpr FatalSignal kSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};

volatile sig_atomic_t gReporting = 0;
// The handler runs here, so that a stack overflow on the main thread still gets its report.
alignas(16) char gAlternateStack[64 * 1024];

// Only write(2) from here on: no allocation, no stdio, no locks.
void Write(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void WriteNumber(uintptr_t value, unsigned base) {
    char digits[2 + 2 * sizeof value + 1];
    char* p = digits + sizeof digits - 1;
    *p = '\0';
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    if (base == 16) {
        *--p = 'x';
        *--p = '0';
    }
    Write(p);
}

void OnFatalSignal(int number, siginfo_t* info, void*) {
    // One report, from the first thread to fail; the handler is reset already (SA_RESETHAND),
    // so a second fault while reporting takes the default action.
    if (gReporting == 0) {
        gReporting = 1;
        const char* name = "fatal signal";
        for (const FatalSignal& s : kSignals)
            if (s.number == number) name = s.name;
        Write("\n");
        Write(program_invocation_short_name);
        Write(": ");
        Write(name);
        Write(" (signal ");
        WriteNumber(static_cast<uintptr_t>(number), 10);
        // The address only for a fault (a signal sent with kill has none).
        if (info != nullptr && info->si_code > 0 && (number == SIGSEGV || number == SIGBUS)) {
            Write(", address ");
            WriteNumber(reinterpret_cast<uintptr_t>(info->si_addr), 16);
        }
        Write(") in thread ");
        WriteNumber(static_cast<uintptr_t>(syscall(SYS_gettid)), 10);
        Write("; backtrace (addr2line -Cfe MODULE OFFSET names a frame):\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
        Write("end of backtrace\n");
    }
    // The default action now, for this signal whether it was raised, sent or a fault.
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void InstallCrashBacktrace() {
#ifndef QV_SANITIZER_RUNTIME
    static bool installed = false;
    if (installed) return;
    installed = true;
    // backtrace() loads libgcc's unwinder on its first call, which allocates: done here, not
    // in the handler.
    void* warm[1];
    backtrace(warm, 1);
    stack_t alternate{};
    alternate.ss_sp = gAlternateStack;
    alternate.ss_size = sizeof gAlternateStack;
    sigaltstack(&alternate, nullptr);
    for (const FatalSignal& s : kSignals) {
        struct sigaction current {};
        if (sigaction(s.number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(s.number, &action, nullptr);
    }
#endif
}

}  // namespace qvtesthost
