// A child process connected by one pipe: the parent either writes the child's standard
// input or reads its standard output. The child runs in a process group of its own (a
// Ctrl-C at the terminal reaches only the parent, which then stops the child itself), its
// other standard stream goes to /dev/null and its standard error is kept in an anonymous
// temporary file for error messages.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace qvmedia {

class Subprocess {
public:
    enum class Pipe { ToChild, FromChild };

    Subprocess() = default;
    ~Subprocess();  // Kill() + Wait() if still running
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // Starts argv[0] (looked up in PATH when it has no slash). On failure returns false with
    // a message; `*notFound` tells a missing program from other failures.
    bool Start(const std::vector<std::string>& argv, Pipe pipe, std::string* error, bool* notFound = nullptr);

    // Whole-buffer transfers; false on end of stream or error (errno kept). Writing to a
    // child that has gone returns false (SIGPIPE is ignored once a child has been started).
    // A transfer interrupted by a signal goes on unless the stop flag is set.
    bool WriteAll(const void* data, size_t size);
    // Reads exactly `size` bytes; *got tells how many arrived before end of stream.
    bool ReadExactly(void* data, size_t size, size_t* got = nullptr);

    // Closes the pipe (the child sees end of input), then waits. Returns the exit status
    // (0..255), 128 + signal number when killed, -1 when nothing was started.
    int CloseAndWait();
    // Ends the child: SIGTERM to its group, SIGKILL when it is still there after `graceMs`
    // (a decoder stuck on a device may not answer SIGTERM), then as CloseAndWait.
    int Terminate(int graceMs);
    // Sends `signal` to the child's process group. Safe from another thread while this one
    // reads, writes or waits: the child is reaped only under the same lock, so the group
    // signalled is still the child's.
    void Kill(int signal);
    // A flag a signal handler sets (non-zero: give up transfers interrupted by a signal).
    void SetStopFlag(const volatile std::sig_atomic_t* stop) { stop_ = stop; }
    bool Running() const { return pid_ > 0; }

    // The last lines the child wrote to standard error (up to `maxBytes`), trimmed.
    std::string ErrorTail(size_t maxBytes = 600) const;

private:
    std::mutex reap_;  // Kill against the reaping in CloseAndWait
    pid_t pid_ = -1;
    int fd_ = -1;
    int errFd_ = -1;
    int status_ = -1;
    const volatile std::sig_atomic_t* stop_ = nullptr;
};

// Joins argv for messages, quoting arguments with spaces.
std::string CommandLine(const std::vector<std::string>& argv);

}  // namespace qvmedia
