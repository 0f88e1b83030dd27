// qv-live's stage-time tap on standard error: the plug-in's report lines are taken out (also
// when one comes in pieces) and everything else reaches descriptor 2 inside the call that
// printed it, so that what is printed just before a crash is not lost with the process.
#include "tools/live/stage_times_tap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Descriptor 2 into a temporary file while it lives.
class CapturedStderr {
public:
    CapturedStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        FILE* file = std::tmpfile();
        file_ = dup(fileno(file));
        std::fclose(file);
        dup2(file_, STDERR_FILENO);
    }
    ~CapturedStderr() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        close(file_);
    }
    std::string Text() const {
        std::string text(static_cast<size_t>(lseek(file_, 0, SEEK_END)), '\0');
        text.resize(static_cast<size_t>(std::max<ssize_t>(0, pread(file_, &text[0], text.size(), 0))));
        return text;
    }

private:
    int saved_ = -1, file_ = -1;
};

TEST(StageTimesTap, TakesTheReportsAndPassesTheRestAtOnce) {
    struct Case {
        std::vector<const char*> writes;  // one fputs each
        const char* passed;               // on descriptor 2 right after them
        double stab, debris;              // the report taken (stab < 0: none)
    };
    const Case cases[] = {
        {{"passes ms: stab 1 fields 2 hist 3 pre 4 state 5 main 6 blit 7 debris 8\n"}, "", 1, 8},
        {{"passes ms: stab 0.5 fields 0 hist", " 0 pre 0 state 0 main 0 blit 0 debris 9\n"}, "", 0.5, 9},
        {{"a line\n"}, "a line\n", -1, 0},
        {{"no end of line yet"}, "no end of line yet", -1, 0},
        {{"passes", " msg\n"}, "passes msg\n", -1, 0},
        {{"passes ms: garbled\n"}, "passes ms: garbled\n", -1, 0},
        {{"before\npasses ms: stab 2 fields 0 hist 0 pre 0 state 0 main 0 blit 0 debris 3\nafter\n"}, "before\nafter\n", 2, 3},
    };
    CapturedStderr captured;
    qvlive::StageTimesTap tap;
    ASSERT_TRUE(tap.Start());
    qvtesthost::PassTimes ms{};
    EXPECT_FALSE(tap.Latest(&ms));
    for (const Case& c : cases) {
        const size_t before = captured.Text().size();
        for (const char* w : c.writes) std::fputs(w, stderr);
        EXPECT_EQ(captured.Text().substr(before), c.passed) << c.writes.front();
        if (c.stab < 0) continue;
        ASSERT_TRUE(tap.Latest(&ms)) << c.writes.front();
        EXPECT_EQ(ms[0], c.stab) << c.writes.front();
        EXPECT_EQ(ms[qvtesthost::kPassStageCount - 1], c.debris) << c.writes.front();
    }
    FILE* tapped = stderr;
    tap.Stop();
    EXPECT_NE(stderr, tapped);
    std::fputs("untapped\n", stderr);
    EXPECT_EQ(captured.Text().substr(captured.Text().size() - 9), "untapped\n");
}

TEST(StageTimesTapDeathTest, TheLastWordsBeforeAnAbortReachTheTerminal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            qvlive::StageTimesTap tap;
            tap.Start();
            std::fprintf(stderr, "the driver's last words\n");
            std::abort();
        },
        "the driver's last words");
}

}  // namespace
