// The performance log end to end through plugMain, with the monotonic clock driven by the
// test: FX_PERF alone writes to the first candidate folder and to nothing when it is missing
// (never creating it); a perf_on marker in the second folder switches the log on, and deleting
// it switches it off within two check periods; the exact line, with the first window's
// -1.00 / 0.00 GPU fields and a 16-character plug-in name; two instances with their own
// windows; a log that cannot be opened drops the line and the next one comes 5 s later.
// The candidate folders come from the environment once per process, so ctest runs these cases
// together in one process with them pointed into the build tree (entry PerfLogEndToEnd).
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/gl/memory_plugin.h"

namespace {

namespace fs = std::filesystem;
using qvtest::MemoryPlugin;

int64_t g_nowNanoseconds = 0;
int64_t g_stepNanoseconds = 0;  // added after every read

int64_t DrivenClock() {
    const int64_t now = g_nowNanoseconds;
    g_nowNanoseconds += g_stepNanoseconds;
    return now;
}

std::string LocalNow() {
    char text[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

class PerfLog : public qvtest::MemoryPluginTest {
protected:
    void SetUp() override {
        qvtest::MemoryPluginTest::SetUp();
        const char* home = std::getenv("QV_PERF_LOG_HOME");
        if (!home)
            GTEST_SKIP() << "needs its folders in the environment (ctest entry PerfLogEndToEnd)";
        home_ = home;
        fs::remove_all(home_);
        fs::create_directories(home_);
        unsetenv("FX_PERF");
    }
    void TearDown() override {
        unsetenv("FX_PERF");
        qvtest::MemoryPluginTest::TearDown();
    }

    void LoadWithClock(MemoryPlugin plugin = MemoryPlugin::WithDelay) {
        QvMemoryEffectConfig config;  // no memory passes: only the log matters here
        config.historyFrames = 0;
        config.pre = false;
        config.state = false;
        Load(plugin, config);
        overrideClock_(DrivenClock);
        // Well past every period an earlier case left behind: all checks and scans are due.
        base_ = g_nowNanoseconds + 1000 * kSecond;
        g_stepNanoseconds = 0;
    }

    // Candidate folders as the environment of the ctest entry names them.
    fs::path Candidate(int i) const {
        static const char* const kRoots[] = {"Documents", "OneDrive/Documents", "Profile/Documents",
                                             "Public/Documents"};
        return fs::path(home_) / kRoots[i] / "QuorFX";
    }
    fs::path MakeCandidate(int i) const {
        fs::create_directories(Candidate(i));
        return Candidate(i);
    }

    std::vector<std::string> Lines(int candidate) const {
        std::vector<std::string> lines;
        std::ifstream file(Candidate(candidate) / "perf.log", std::ios::binary);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    // A frame at `seconds` on the driven clock.
    void FrameAt(qvhost::PluginInstance& instance, double seconds, int width = 32, int height = 18) {
        g_nowNanoseconds = base_ + static_cast<int64_t>(seconds * 1e9);
        Frame(instance, 16.0, 0, Show::Input, width, height);
    }

    static constexpr int64_t kSecond = 1000000000;
    std::string home_;
    int64_t base_ = 0;
};

TEST_F(PerfLog, FxPerfAloneWritesToTheFirstCandidateOnly) {
    LoadWithClock();
    setenv("FX_PERF", "", 1);  // any value, even empty
    MakeCandidate(0);
    MakeCandidate(1);
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    FrameAt(*instance, 0.0);
    FrameAt(*instance, 4.5);
    EXPECT_TRUE(Lines(0).empty());
    FrameAt(*instance, 5.0);
    EXPECT_EQ(Lines(0).size(), 1u);
    EXPECT_TRUE(Lines(1).empty());

    // Without the first folder nothing is written anywhere, and the folder is not made.
    fs::remove_all(Candidate(0));
    FrameAt(*instance, 100.0);
    FrameAt(*instance, 105.0);
    FrameAt(*instance, 110.0);
    EXPECT_FALSE(fs::exists(Candidate(0)));
    EXPECT_TRUE(Lines(1).empty());
    instance->Deinstantiate();
}

TEST_F(PerfLog, MarkerInTheSecondCandidateSwitchesTheLogOnAndOff) {
    LoadWithClock();
    MakeCandidate(0);  // exists, but holds no marker
    std::ofstream(MakeCandidate(1) / "perf_on").put('\n');
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    double t = 0.0;
    for (; t <= 5.0; t += 0.5)
        FrameAt(*instance, t);
    EXPECT_EQ(Lines(1).size(), 1u);
    EXPECT_TRUE(Lines(0).empty());

    // Off within the scan period plus the instance's own check period after the deletion.
    const double deleted = 5.25;
    fs::remove(Candidate(1) / "perf_on");
    for (; t <= deleted + 6.0; t += 0.5)
        FrameAt(*instance, t);
    const size_t linesWhenOff = Lines(1).size();
    for (; t <= 40.0; t += 0.5)
        FrameAt(*instance, t);
    EXPECT_EQ(Lines(1).size(), linesWhenOff);

    // And on again.
    std::ofstream(Candidate(1) / "perf_on").put('\n');
    for (; t <= 40.0 + 6.0 + 5.0; t += 0.5)
        FrameAt(*instance, t);
    EXPECT_EQ(Lines(1).size(), linesWhenOff + 1);
    EXPECT_TRUE(Lines(0).empty());
    instance->Deinstantiate();
}

TEST_F(PerfLog, LineFormatWithAndWithoutGpuTimes) {
    // The plug-in with a 16-character name: the info record's field has no terminator.
    LoadWithClock(MemoryPlugin::WithoutDelay);
    setenv("FX_PERF", "1", 1);
    MakeCandidate(0);
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);

    // Every clock read moves 5 s on: the first frame is a whole window, with no GPU result yet.
    const std::string before = LocalNow();
    g_nowNanoseconds = base_;
    g_stepNanoseconds = 5 * kSecond;
    Frame(*instance, 16.0, 0, Show::Input, 32, 18);
    // The frame's last clock read (the sampler's end of the frame) closed the window; the frame
    // clock reads the same clock too, so the count of reads is not assumed here.
    const double windowStart = static_cast<double>(g_nowNanoseconds - g_stepNanoseconds - base_) / kSecond;
    g_stepNanoseconds = 0;
    const std::string after = LocalNow();
    auto lines = Lines(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  QuorFX Memory ND     32x18    )"
                                                      R"(scale 100%    0\.2 fps  gpu  -1\.00 ms \(max   0\.00\)  )"
                                                      R"(cpu 5000\.00 ms \(max 5000\.00\))")))
        << lines[0];
    const std::string stamp = lines[0].substr(0, 19);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);

    // The next window, with the GPU finished after every frame: its timestamps are read.
    for (int i = 1; i <= 5; ++i) {
        FrameAt(*instance, windowStart + i);
        glFinish();
    }
    lines = Lines(0);
    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[1], match,
                                 std::regex(R"(.{19}  QuorFX Memory ND     32x18    scale 100%    1\.0 fps  )"
                                            R"(gpu +(\d+\.\d\d) ms \(max +(\d+\.\d\d)\)  cpu  0\.00 ms \(max  0\.00\))")))
        << lines[1];
    EXPECT_LE(std::stod(match[1]), std::stod(match[2]));
    instance->Deinstantiate();
}

TEST_F(PerfLog, TwoInstancesWriteTheirOwnLines) {
    LoadWithClock();
    setenv("FX_PERF", "1", 1);
    MakeCandidate(0);
    auto first = Instantiate(32, 18);
    auto second = Instantiate(48, 27);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    FrameAt(*first, 0.0);
    FrameAt(*second, 2.0, 48, 27);
    FrameAt(*first, 4.0);
    FrameAt(*second, 4.5, 48, 27);
    FrameAt(*first, 5.0);
    auto lines = Lines(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("   32x18 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("    0.6 fps"), std::string::npos) << lines[0];  // its own 3 frames in 5 s
    FrameAt(*second, 6.5, 48, 27);
    EXPECT_EQ(Lines(0).size(), 1u);
    FrameAt(*second, 7.0, 48, 27);
    lines = Lines(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("   48x27 "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("    0.8 fps"), std::string::npos) << lines[1];  // 4 frames in 5 s
    second->Deinstantiate();
    first->Deinstantiate();
}

TEST_F(PerfLog, LogThatCannotBeOpenedDropsTheLine) {
    LoadWithClock();
    setenv("FX_PERF", "1", 1);
    fs::create_directories(MakeCandidate(0) / "perf.log");  // a folder where the file should be
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    FrameAt(*instance, 0.0);
    FrameAt(*instance, 5.0);
    fs::remove(Candidate(0) / "perf.log");
    FrameAt(*instance, 7.0);
    EXPECT_FALSE(fs::exists(Candidate(0) / "perf.log"));
    FrameAt(*instance, 10.0);
    EXPECT_EQ(Lines(0).size(), 1u);
    instance->Deinstantiate();
}

}  // namespace
