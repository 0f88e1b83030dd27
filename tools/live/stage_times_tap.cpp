#include "tools/live/stage_times_tap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace qvhost {
namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

bool StageTimesTap::Start() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    std::fflush(stderr);
    savedErr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedErr_ < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
        close(ends[0]);
        close(ends[1]);
        if (savedErr_ >= 0) close(savedErr_);
        savedErr_ = -1;
        return false;
    }
    close(ends[1]);
    readEnd_ = ends[0];
    thread_ = std::thread([this] { Pump(); });
    return true;
}

void StageTimesTap::Stop() {
    if (savedErr_ < 0) return;
    std::fflush(stderr);
    dup2(savedErr_, STDERR_FILENO);  // closes the pipe's last writing end: the thread sees its end
    thread_.join();
    close(readEnd_);
    close(savedErr_);
    savedErr_ = readEnd_ = -1;
}

bool StageTimesTap::Latest(PassTimes* ms) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (have_) *ms = latest_;
    return have_;
}

void StageTimesTap::Pump() {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(readEnd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t eol; (eol = pending.find('\n', start)) != std::string::npos; start = eol + 1) {
            const std::string line = pending.substr(start, eol - start);
            PassTimes ms{};
            if (ParsePassTimesLine(line, &ms)) {
                std::lock_guard<std::mutex> lock(mutex_);
                latest_ = ms;
                have_ = true;
            } else {
                WriteAll(savedErr_, line + "\n");
            }
        }
        pending.erase(0, start);
    }
    WriteAll(savedErr_, pending);
}

}  // namespace qvhost
