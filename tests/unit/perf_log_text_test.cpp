// The performance log's text without GL or files: the line format (field widths, the -1.00 GPU
// average of a window without GPU samples, a 16-character name without terminator), the order
// of the candidate folders, and where the Documents folder comes from on this platform.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/perf_log.h"
#include "platform/os_files.h"

namespace {

// All values are picked so the averages come out round: 300 frames in 5 s is 60.0 fps, and each
// sum is a count times its average, 2.5 ms for the GPU and 0.25 ms for the CPU.
PerfLineValues Sample() {
    PerfLineValues v;
    v.localTime = "2026-12-13 20:15:07";
    v.pluginName = "Quor Vantor";
    v.viewportWidth = 1920;
    v.viewportHeight = 1080;
    v.renderScale = 1.0f;
    v.frames = 300;
    v.seconds = 5.0;
    v.gpuSum = 300 * 2.5;
    v.gpuMax = 4.125;
    v.gpuSamples = 300;
    v.cpuSum = 300 * 0.25;
    v.cpuMax = 1.5;
    return v;
}

TEST(PerfLine, FieldsAndWidths) {
    // The maximum 4.125 is an exact tie in binary, and the expected text rounds it to the even
    // digit, 4.12.
    EXPECT_EQ(FormatPerfLine(Sample()),
              "2026-12-13 20:15:07  Quor Vantor        1920x1080  scale 100%   60.0 fps  gpu   2.50 ms (max   4.12)"
              "  cpu  0.25 ms (max  1.50)\n");
}

TEST(PerfLine, WindowWithoutGpuSamplesAndAReducedRender) {
    PerfLineValues v = Sample();
    v.pluginName = "QuorFX Memory ND";  // all 16 characters
    v.viewportWidth = 64;
    v.viewportHeight = 36;
    v.renderScale = 0.5f;
    v.frames = 1;
    v.gpuSum = v.gpuMax = 0.0;
    v.gpuSamples = 0;
    v.cpuSum = v.cpuMax = 5000.0;
    // The x of the size stays in the column it has in the first test, because the width is aligned
    // right and the height left. One frame in 5 s gives 0.2 fps. A CPU time of 5000.00 is wider
    // than its field and pushes the rest along instead of being cut.
    EXPECT_EQ(FormatPerfLine(v),
              "2026-12-13 20:15:07  QuorFX Memory ND     64x36    scale  50%    0.2 fps  gpu  -1.00 ms (max   0.00)"
              "  cpu 5000.00 ms (max 5000.00)\n");
}

TEST(PerfLine, NoFramesAndNoTime) {
    PerfLineValues v = Sample();
    v.frames = 0;
    v.seconds = 0.0;  // divided by at least 1 ms
    v.cpuSum = 0.0;
    // The blanks before 0.0 pin the field width as well as the value; an unguarded 0 / 0 would not
    // print as a number.
    EXPECT_NE(FormatPerfLine(v).find("    0.0 fps"), std::string::npos) << FormatPerfLine(v);
    EXPECT_NE(FormatPerfLine(v).find("cpu  0.00 ms"), std::string::npos) << FormatPerfLine(v);
}

TEST(PerfFolders, DocumentsFirstThenOneDriveProfileAndPublic) {
    const auto all = BuildPerfFolderCandidates("/home/ann/Documents", "/od", "/users/ann", "/users/public", '/');
    const std::vector<std::string> expected = {"/home/ann/Documents/QuorFX/", "/od/Documents/QuorFX/",
                                               "/users/ann/Documents/QuorFX/", "/users/public/Documents/QuorFX/"};
    EXPECT_EQ(all, expected);

    // A null root is left out rather than becoming a folder at the top of the drive.
    const auto windows = BuildPerfFolderCandidates("C:\\Users\\ann\\Documents", nullptr, "C:\\Users\\ann", nullptr, '\\');
    const std::vector<std::string> expectedWindows = {"C:\\Users\\ann\\Documents\\QuorFX\\",
                                                      "C:\\Users\\ann\\Documents\\QuorFX\\"};  // duplicates stay
    EXPECT_EQ(windows, expectedWindows);

    EXPECT_TRUE(BuildPerfFolderCandidates("", nullptr, "", nullptr, '/').empty());
}

TEST(PerfFolders, DocumentsFolderFromTheEnvironment) {
    EXPECT_EQ(platform::DocumentsFolderFrom("/data/docs", "/home/ann"), "/data/docs");
    EXPECT_EQ(platform::DocumentsFolderFrom("docs", "/home/ann"), "/home/ann/Documents");  // not absolute
    EXPECT_EQ(platform::DocumentsFolderFrom("", "/home/ann"), "/home/ann/Documents");
    EXPECT_EQ(platform::DocumentsFolderFrom(nullptr, "/home/ann"), "/home/ann/Documents");
    // Without a usable home the answer is empty, which BuildPerfFolderCandidates drops.
    EXPECT_EQ(platform::DocumentsFolderFrom(nullptr, nullptr), "");
    EXPECT_EQ(platform::DocumentsFolderFrom(nullptr, ""), "");
}

}  // namespace
