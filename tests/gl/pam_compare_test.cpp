// The files and the comparison of the Windows test: a PAM file gives back exactly the bytes,
// row order and alpha convention it was written with, broken files are refused, and frame
// comparison finds every channel value beyond the tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/crosscheck/cross_check.h"
#include "testhost/pam_io.h"

namespace {

// Checks the PAM reader and writer and the frame comparison on small synthetic images. Gradient
// builds an image whose bytes depend on position, so swapped rows or channels show up as differing
// values. The file tests write to fixed names in the system temp folder and delete them at the
// end, so two runs at once would disturb each other. The comparison test needs no files and edits
// a copy of a gradient.
std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The factors suit small sizes: at x = 4 the first channel is 160 and alpha 204, so for the sizes
// used here no colour exceeds its alpha and the pixels are valid as premultiplied too. Larger
// images would wrap at 256.
qvhost::Image Gradient(int w, int h, qvhost::Alpha alpha, qvhost::Origin origin) {
    qvhost::Image image(w, h, alpha, origin);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 60);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = static_cast<uint8_t>(200 + x);
        }
    }
    return image;
}

TEST(PamFiles, RoundTripKeepsBytesRowOrderAndAlphaConvention) {
    for (qvhost::Alpha alpha : {qvhost::Alpha::Premultiplied, qvhost::Alpha::Straight}) {
        const qvhost::Image original = Gradient(5, 3, alpha, qvhost::Origin::BottomLeft);
        const std::string path = TempPath("qv_pam_round_trip.pam");
        std::string error;
        ASSERT_TRUE(qvtesthost::WritePam(path, original, &error)) << error;
        qvhost::Image back;
        ASSERT_TRUE(qvtesthost::ReadPam(path, &back, &error)) << error;
        EXPECT_EQ(back.alpha, alpha);
        EXPECT_EQ(back.origin, qvhost::Origin::TopLeft);
        // Only the origin differs from the original, so equal bytes prove that the rows were
        // reordered and that alpha was neither multiplied nor divided.
        const qvhost::Image expected = qvhost::Converted(original, alpha, qvhost::Origin::TopLeft);
        EXPECT_EQ(back.width, 5);
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.rgba, expected.rgba);
        std::remove(path.c_str());
    }
}

TEST(PamFiles, BrokenFilesAreRefused) {
    // The three-channel case carries its full 1 x 1 x 3 bytes, so missing data cannot be why it
    // fails; the cut-short case has 4 of its 16 bytes.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"not a PAM file", "P6\n2 2\n255\n"},
        {"three channels", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabc"},
        {"data cut short", "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\nabcd"},
        {"no end of header", "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\n"},
        {"absurd size", "P7\nWIDTH 100000\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"},
    };
    const std::string path = TempPath("qv_pam_broken.pam");
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before ReadPam opens the file. Each case truncates the one before.
        std::ofstream(path, std::ios::binary) << c.content;
        qvhost::Image image;
        std::string error;
        EXPECT_FALSE(qvtesthost::ReadPam(path, &image, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::remove(path.c_str());
    qvhost::Image image;
    std::string error;
    EXPECT_FALSE(qvtesthost::ReadPam(TempPath("qv_pam_missing.pam"), &image, &error));
}

TEST(FrameComparison, CountsEveryValueBeyondTheTolerance) {
    const qvhost::Image a = Gradient(4, 4, qvhost::Alpha::Premultiplied, qvhost::Origin::BottomLeft);
    qvhost::Image b = a;
    // A nonzero start shows that CompareFrames itself writes the zero.
    size_t over = 99;
    EXPECT_EQ(qvcrosscheck::CompareFrames(a, b, 1, &over), 0);
    EXPECT_EQ(over, 0u);

    b.At(1, 1)[0] = static_cast<uint8_t>(b.At(1, 1)[0] + 1);  // one step: within tolerance
    b.At(2, 3)[3] = static_cast<uint8_t>(b.At(2, 3)[3] - 2);  // two steps: beyond
    b.At(0, 0)[2] = static_cast<uint8_t>(b.At(0, 0)[2] + 9);
    // The result is the largest difference, 9, while the count takes in only the differences 2 and
    // 9.
    EXPECT_EQ(qvcrosscheck::CompareFrames(a, b, 1, &over), 9);
    EXPECT_EQ(over, 2u);

    // The same frame stored top row first compares equal to the bottom-first original.
    const qvhost::Image flipped = qvhost::Converted(a, a.alpha, qvhost::Origin::TopLeft);
    EXPECT_EQ(qvcrosscheck::CompareFrames(a, flipped, 0, &over), 0);

    const qvhost::Image smaller = Gradient(4, 3, qvhost::Alpha::Premultiplied, qvhost::Origin::BottomLeft);
    // Differing sizes give -1, which stays distinct from 0 for equal frames.
    EXPECT_EQ(qvcrosscheck::CompareFrames(a, smaller, 1, &over), -1);
}

}  // namespace
