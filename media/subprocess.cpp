/*
 * Runs one child program with a pipe to its standard input or from its standard output, and
 * collects its exit status. Start spawns the child as the leader of a new process group and keeps
 * the parent's end of the pipe; WriteAll or ReadExactly move the data, and CloseAndWait or
 * Terminate reap the child. pid_ is positive from a successful Start until that reaping: it
 * decides whether Kill may send a signal, and reap_ guards its changes. The error file outlives
 * the child, so ErrorTail still works after the wait.
 */
#include "media/subprocess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace qvmedia {
namespace {

void IgnoreSigpipeOnce() {
    // A child that exits early must surface as a failed write, not kill this process.
    static const bool done = [] {
        struct sigaction current {};
        sigaction(SIGPIPE, nullptr, &current);
        // Only the default action is replaced, so a SIGPIPE handler the program installed itself
        // stays.
        if (current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == '\n' || s[start] == ' ')) ++start;
    return s.substr(start);
}

}  // namespace

Subprocess::~Subprocess() {
    if (pid_ > 0) {
        // CloseAndWait has no time limit, so a child that ignores its closed pipe would block the
        // destructor without this.
        Kill(SIGKILL);
        CloseAndWait();
    }
    if (errFd_ >= 0) close(errFd_);
}

bool Subprocess::Start(const std::vector<std::string>& argv, Pipe pipe, std::string* error, bool* notFound) {
    if (notFound) *notFound = false;
    if (argv.empty() || pid_ > 0) {
        *error = "nothing to run";
        return false;
    }
    IgnoreSigpipeOnce();
    int fds[2];
    // Close-on-exec keeps both ends out of spawned programs; the dup2 below gives the child its
    // one copy. A stray write end left open would keep a reader from seeing end of stream.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    FILE* err = tmpfile();
    if (!err) {
        close(fds[0]);
        close(fds[1]);
        *error = std::string("temporary file: ") + std::strerror(errno);
        return false;
    }
    if (errFd_ >= 0) close(errFd_);
    // Numbered 3 or higher, the duplicate cannot collide with the standard streams replaced in the
    // child. It keeps the file alive after fclose.
    errFd_ = fcntl(fileno(err), F_DUPFD_CLOEXEC, 3);
    fclose(err);

    const int childEnd = pipe == Pipe::ToChild ? fds[0] : fds[1];
    const int parentEnd = pipe == Pipe::ToChild ? fds[1] : fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe == Pipe::ToChild) {
        posix_spawn_file_actions_adddup2(&actions, childEnd, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, childEnd, 1);
    }
    posix_spawn_file_actions_adddup2(&actions, errFd_, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals stay ignored across exec, so the child would inherit the SIGPIPE setting
    // made above. The empty mask likewise drops whatever the calling thread blocks.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Group 0 means the child's own pid becomes the group's number, which Kill relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(childEnd);
    if (rc != 0) {
        close(parentEnd);
        if (notFound) *notFound = rc == ENOENT || rc == EACCES || rc == ENOTDIR;
        *error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(reap_);
        pid_ = pid;
    }
    fd_ = parentEnd;
    status_ = -1;
    return true;
}

bool Subprocess::WriteAll(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && fd_ >= 0) {
        const ssize_t n = write(fd_, p, size);
        if (n < 0 && errno == EINTR && !(stop_ && *stop_)) continue;
        if (n < 0) return false;
        // A pipe may take part of a buffer: 65536 of 100000 bytes written leaves 34464 for the
        // next round.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return size == 0;
}

bool Subprocess::ReadExactly(void* data, size_t size, size_t* got) {
    char* p = static_cast<char*>(data);
    size_t total = 0;
    while (total < size && fd_ >= 0) {
        const ssize_t n = read(fd_, p + total, size - total);
        if (n < 0 && errno == EINTR && !(stop_ && *stop_)) continue;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    if (got) *got = total;
    return total == size;
}

int Subprocess::CloseAndWait() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (pid_ <= 0) return status_;
    // Waits for the end without reaping, so that a Kill from another thread meanwhile still
    // reaches this child's group and no other; reaps under the lock.
    siginfo_t info {};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    // The child has already ended here, so waitpid returns promptly and Kill is not held up by the
    // lock.
    std::lock_guard<std::mutex> lock(reap_);
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    if (r < 0) return status_ = -1;
    // An exit with code 3 gives 3; death by SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return status_;
}

int Subprocess::Terminate(int graceMs) {
    Kill(SIGTERM);
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    for (int waited = 0; pid_ > 0; waited += 10) {
        siginfo_t info {};
        // WNOHANG also returns 0 while the child runs, leaving si_pid zero; WNOWAIT leaves the
        // reaping to CloseAndWait.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
        // With graceMs 200 the child is checked about every 10 ms and killed at 200; with 0 it is
        // killed on the first round unless it has already ended.
        if (waited >= graceMs) {
            Kill(SIGKILL);
            break;
        }
        usleep(10000);
    }
    return CloseAndWait();
}

void Subprocess::Kill(int signal) {
    std::lock_guard<std::mutex> lock(reap_);
    if (pid_ > 0) kill(-pid_, signal);
}

std::string Subprocess::ErrorTail(size_t maxBytes) const {
    if (errFd_ < 0) return "";
    const off_t size = lseek(errFd_, 0, SEEK_END);
    if (size <= 0) return "";
    const off_t start = size > static_cast<off_t>(maxBytes) ? size - static_cast<off_t>(maxBytes) : 0;
    std::string text(static_cast<size_t>(size - start), '\0');
    // The child shares this file offset, so seeking back to read would make it overwrite its
    // earlier messages; pread leaves the offset alone.
    const ssize_t n = pread(errFd_, &text[0], text.size(), start);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // Starting mid-file probably cuts a line, so the text up to the first newline is dropped; a
    // single long line is kept.
    if (start > 0) {
        const size_t nl = text.find('\n');
        if (nl != std::string::npos) text = text.substr(nl + 1);
    }
    return Trim(text);
}

std::string CommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        line += a.find(' ') == std::string::npos ? a : "'" + a + "'";
    }
    return line;
}

}  // namespace qvmedia
