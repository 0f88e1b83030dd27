// Contact sheets pick evenly spaced frames (first and last included), lay them out in the
// asked grid over a checkerboard with a printed label (or none when asked), and still pick nearly even frames
// when the clip length is not known in advance. CPU only.
#include <gtest/gtest.h>

#include <vector>

#include "media/bitmap_font.h"
#include "media/contact_sheet.h"

namespace {

using qvhost::Image;

TEST(ContactSheetFrames, EvenlySpacedFirstAndLastIncluded) {
    struct Case {
        long frames;
        int cells;
        std::vector<long> expected;
    };
    const Case cases[] = {
        {120, 4, {0, 40, 79, 119}},
        {10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, 12, {0, 1, 2}},  // fewer frames than cells: each once
        {1, 12, {0}},
        {50, 1, {49}},
        {0, 12, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvmedia::ContactSheetFrames(c.frames, c.cells), c.expected) << c.frames << " frames, " << c.cells << " cells";
}

// Frame i is a solid grey of level 4 * i, fully opaque.
Image Solid(int w, int h, long i) {
    Image image(w, h, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
    for (size_t p = 0; p < image.rgba.size(); p += 4) {
        image.rgba[p] = image.rgba[p + 1] = image.rgba[p + 2] = static_cast<uint8_t>(4 * i);
        image.rgba[p + 3] = 255;
    }
    return image;
}

// Grey level of the bottom-right part of cell k (away from the label).
int CellLevel(const Image& sheet, int k, int columns, int cw, int ch) {
    const int gap = 4;
    const int x = gap + (k % columns) * (cw + gap) + cw - 3, y = gap + (k / columns) * (ch + gap) + ch - 3;
    return sheet.At(x, y)[0];
}

TEST(ContactSheet, GridOfTheChosenFramesWithOrWithoutLabels) {
    for (bool labels : {true, false}) {
        qvmedia::ContactSheetOptions options;
        options.cells = 6;
        options.columns = 3;
        options.cellWidth = 40;
        options.labels = labels;
        for (long expected : {61L, -1L}) {  // known length, then unknown (kept at a growing stride)
            qvmedia::ContactSheet sheet(options, expected);
            for (long i = 0; i < 61; ++i) sheet.Add(i, i / 10.0, Solid(80, 40, i));
            const Image out = sheet.Compose(61);
            ASSERT_EQ(out.width, 3 * 40 + 4 * 4) << expected;
            ASSERT_EQ(out.height, 2 * 20 + 3 * 4) << expected;
            const std::vector<long> want = qvmedia::ContactSheetFrames(61, 6);  // 0 12 24 36 48 60
            for (int k = 0; k < 6; ++k) {
                const int level = CellLevel(out, k, 3, 40, 20);
                EXPECT_NEAR(level, 4 * want[k], expected > 0 ? 0 : 8) << "cell " << k << ", length " << expected;
            }
            EXPECT_EQ(CellLevel(out, 5, 3, 40, 20), 240) << "the last frame is always the last cell";
            // The first cell is frame 0, black: white pixels in its corner are the label's.
            int white = 0;
            for (int y = 4; y < 4 + 10; ++y)
                for (int x = 4; x < 44; ++x) white += out.At(x, y)[0] == 255;
            if (labels) {
                EXPECT_GT(white, 10) << "the first cell carries a label";
            } else {
                EXPECT_EQ(white, 0) << "no label when switched off";
            }
        }
    }
}

TEST(ContactSheet, TransparencyShowsAsCheckerboard) {
    qvmedia::ContactSheetOptions options;
    options.cells = 1;
    options.cellWidth = 64;
    qvmedia::ContactSheet sheet(options, 1);
    sheet.Add(0, 0.0, Image(64, 32, qvhost::Alpha::Straight, qvhost::Origin::TopLeft));  // all transparent
    const Image out = sheet.Compose(1);
    const uint8_t a = out.At(4 + 20, 4 + 20)[0], b = out.At(4 + 28, 4 + 20)[0];
    EXPECT_NE(a, b) << "two checkerboard squares";
    EXPECT_EQ(out.At(4 + 20, 4 + 20)[3], 255) << "the sheet is opaque";
}

TEST(BitmapFont, DrawsKnownGlyphsInsideTheirBox) {
    Image image(40, 10, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
    const uint8_t white[4] = {255, 255, 255, 255};
    qvmedia::DrawText(&image, 1, 1, "1.5 s", 1, white);
    EXPECT_EQ(qvmedia::TextWidth("1.5 s", 1), 29);
    int lit = 0, outside = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) {
            if (image.At(x, y)[3] == 0) continue;
            ++lit;
            if (x < 1 || x >= 30 || y < 1 || y >= 8) ++outside;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
