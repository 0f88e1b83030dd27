// Linked into test executables whose main is not ours (GoogleTest's): the crash backtrace is
// installed before main runs.
#include "testhost/crash_backtrace.h"

namespace {
const bool gInstalled = (qvtesthost::InstallCrashBacktrace(), true);
}
