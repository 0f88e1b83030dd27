/*
 * Starts the running executable again through fork and exec, with one output stream of the child
 * led into a pipe that the parent reads to its end before it collects the exit status.
 */
#include "bench/child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvbench {

int RunSelf(const std::vector<std::string>& args, const char* variable, int stream, std::string* output) {
    return RunSelf(args, std::vector<ChildVariable>{{variable, "1"}}, stream, output);
}

int RunSelf(const std::vector<std::string>& args, const std::vector<ChildVariable>& variables, int stream,
            std::string* output) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::fprintf(stderr, "qv-bench: pipe: %s\n", std::strerror(errno));
        return -1;
    }
    // Copied before the fork because execv wants writable character pointers, which the const args
    // cannot give.
    std::vector<std::string> argvText = args;
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "qv-bench: fork: %s\n", std::strerror(errno));
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], stream);
        close(fds[0]);
        close(fds[1]);
        for (const ChildVariable& v : variables) {
            if (v.value)
                setenv(v.name, v.value, 1);
            else
                unsetenv(v.name);
        }
        std::vector<char*> argv;
        for (std::string& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        // Reached when execv has failed, since it does not return otherwise. _exit leaves out the
        // stdio buffers inherited from the parent, which exit would write a second time.
        std::fprintf(stderr, "qv-bench: exec of the child run failed: %s\n", std::strerror(errno));
        _exit(127);
    }
    // While the parent holds its own write end, read never reports the end of the stream.
    close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            output->append(buffer, static_cast<size_t>(n));
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qvbench
