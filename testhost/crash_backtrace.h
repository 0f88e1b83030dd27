// A backtrace on stderr when a test host dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT), so that a crash in CI leaves where it happened in the log rather than a
// bare "Segmentation fault". The handler writes the thread's stack (module and offset per
// frame: `addr2line -Cfe MODULE OFFSET` names it), then the signal takes its default action,
// so the exit status and any core dump stay what they would have been.
#pragma once

namespace qvtesthost {

// Installs the handler for each of those signals that still has its default action (a
// sanitizer runtime or a debugger that handles one keeps it); nothing at all in sanitizer
// builds, whose runtimes print richer stacks themselves. Call early in main (or link
// crash_backtrace_at_start.cpp); calling again does nothing.
void InstallCrashBacktrace();

}  // namespace qvtesthost
