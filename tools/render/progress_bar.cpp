/*
 * Redraws one status line in place: each drawn update starts with a carriage return and writes
 * over the previous text, and the newline comes only from Finish. The frame rate is the average
 * since construction, and the time left is the remaining frames divided by it. Call Finish after
 * the last Update so that later output starts on its own line.
 */
#include "tools/render/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qvrender {
namespace {

// Rounds to whole seconds first: 75.4 gives "1:15" and 3725 gives "1:02:05". Negative input shows
// as "0:00".
std::string Duration(double seconds) {
    const long s = static_cast<long>(std::lround(std::max(0.0, seconds)));
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

void ProgressBar::Update(long done, long total) {
    const Clock::time_point now = Clock::now();
    const bool last = total >= 0 && done >= total;
    // The first and the final update skip the throttle, so the line ends on the finished count.
    if (drawn_ && !last && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double fps = elapsed > 0 ? done / elapsed : 0.0;
    std::string line = "\r";
    char part[96];
    if (total > 0) {
        const int width = 30;
        const int filled = static_cast<int>(width * std::min(1.0, static_cast<double>(done) / total));
        line += "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] ";
        std::snprintf(part, sizeof part, "%ld/%ld frames  %.1f fps  ", done, total, fps);
        line += part;
        line += fps > 0 ? Duration((total - done) / fps) + " left" : std::string("--:-- left");
    } else {
        std::snprintf(part, sizeof part, "%ld frames  %.1f fps  %s", done, fps, Duration(elapsed).c_str());
        line += part;
    }
    // Trailing blanks cover up to three characters left over from a longer previous line.
    line += "   ";
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (drawn_) std::fputc('\n', out_);
    drawn_ = false;
}

}  // namespace qvrender
