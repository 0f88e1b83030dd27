#include "tools/live/stage_times_tap.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qvlive {
namespace {

constexpr char kReportStart[] = "passes ms:";

void WriteAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(STDERR_FILENO, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// A line begun so far that may still become a report.
bool MayBeReport(const std::string& text) {
    const size_t n = std::min(text.size(), sizeof kReportStart - 1);
    return text.compare(0, n, kReportStart, n) == 0;
}

}  // namespace

bool StageTimesTap::Start() {
    if (stream_) return true;
    cookie_io_functions_t io{};
    io.write = OnWrite;
    stream_ = fopencookie(this, "w", io);
    if (!stream_) return false;
    setvbuf(stream_, nullptr, _IONBF, 0);  // nothing waits in a buffer for a crash to lose
    std::fflush(stderr);
    saved_ = stderr;
    stderr = stream_;  // glibc's standard streams are plain variables, meant to be set
    return true;
}

void StageTimesTap::Stop() {
    if (!stream_) return;
    stderr = saved_;
    std::fclose(stream_);
    stream_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    WriteAll(pending_.data(), pending_.size());
    pending_.clear();
}

bool StageTimesTap::Latest(PassTimes* ms) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (have_) *ms = latest_;
    return have_;
}

ssize_t StageTimesTap::OnWrite(void* self, const char* data, size_t size) {
    static_cast<StageTimesTap*>(self)->Take(data, size);
    return static_cast<ssize_t>(size);
}

void StageTimesTap::Take(const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.append(data, size);
    size_t start = 0;
    while (start < pending_.size()) {
        const size_t eol = pending_.find('\n', start);
        const size_t end = eol == std::string::npos ? pending_.size() : eol + 1;
        const std::string line = pending_.substr(start, end - start);
        // Only the start of a line that may be a report waits for its end; the rest goes on now.
        if (eol == std::string::npos && MayBeReport(line)) break;
        PassTimes ms{};
        if (eol != std::string::npos && ParsePassTimesLine(line, &ms)) {
            latest_ = ms;
            have_ = true;
        } else {
            WriteAll(line.data(), line.size());
        }
        start = end;
    }
    pending_.erase(0, start);
}

}  // namespace qvlive
