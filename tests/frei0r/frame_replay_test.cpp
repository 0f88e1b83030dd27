// The frames a filter instance keeps for redraws, alone: how many it keeps at each frame size
// (every size up to 1920x1080 keeps all 12, larger ones what 99.5 MB holds, never none), that
// the latest are kept in order, and the controls each kept frame is played again with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frei0r/frame_replay.h"

namespace {

using qvfrei0r::FrameReplay;

TEST(FrameReplay, KeepsTwelveFramesAtEverySizeUpTo1080p) {
    const struct {
        int width, height;
        size_t frames;
    } sizes[] = {{1, 1, 12},       {64, 48, 12},     {1280, 720, 12},  {1920, 1080, 12}, {1080, 1920, 12},
                 {2048, 1080, 11}, {2560, 1440, 6},  {3840, 2160, 3},  {7680, 4320, 1},  {16384, 16384, 1}};
    for (const auto& s : sizes) {
        const FrameReplay replay(s.width, s.height);
        EXPECT_EQ(replay.Capacity(), s.frames) << s.width << "x" << s.height;
    }
    EXPECT_EQ(FrameReplay::kBudgetBytes, 99532800u);
}

TEST(FrameReplay, KeepsTheLatestInOrder) {
    FrameReplay replay(4, 2);
    const FrameReplay::Controls controls{{0.5}, {0}};
    for (int n = 0; n < 15; ++n) {
        const std::vector<uint8_t> picture(4 * 2 * 4, static_cast<uint8_t>(n));
        replay.Keep(picture.data(), n / 25.0, controls);
    }
    ASSERT_EQ(replay.Size(), 12u);
    for (size_t k = 0; k < replay.Size(); ++k) {
        EXPECT_DOUBLE_EQ(replay.At(k).seconds, (k + 3) / 25.0);
        EXPECT_EQ(replay.At(k).picture, std::vector<uint8_t>(32, static_cast<uint8_t>(k + 3)));
    }
    const std::vector<uint8_t> other(32, 200);
    replay.ReplaceNewestPicture(other.data());
    EXPECT_EQ(replay.Newest().picture, other);
    EXPECT_DOUBLE_EQ(replay.Newest().seconds, 14 / 25.0);
    replay.Clear();
    EXPECT_TRUE(replay.Empty());
}

// Three controls: a keyframed slider, a slider and an option. The frames were drawn with
// sliders (0.1 + 0.1 k, 0.5) and element 0; the pause is on frame 3.
TEST(FrameReplay, AFramePlayedAgainKeepsItsOwnValuesButThoseChangedWhilePaused) {
    FrameReplay replay(2, 2);
    const std::vector<uint8_t> picture(16, 0);
    for (int k = 0; k < 4; ++k) replay.Keep(picture.data(), k, {{0.1 + 0.1 * k, 0.5, 0.0}, {0, 0, 0}});
    const struct {
        const char* what;
        FrameReplay::Controls now;
        FrameReplay::Controls frame1;  // what frame 1 is played with
    } cases[] = {
        {"nothing changed", {{0.4, 0.5, 0.0}, {0, 0, 0}}, {{0.2, 0.5, 0.0}, {0, 0, 0}}},
        {"the option changed", {{0.4, 0.5, 0.0}, {0, 0, 2}}, {{0.2, 0.5, 0.0}, {0, 0, 2}}},
        {"the plain slider changed", {{0.4, 0.9, 0.0}, {0, 0, 0}}, {{0.2, 0.9, 0.0}, {0, 0, 0}}},
        {"the keyframed slider set by hand", {{0.7, 0.5, 0.0}, {0, 0, 0}}, {{0.7, 0.5, 0.0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        const FrameReplay::Controls played = replay.ReplayControls(1, c.now);
        EXPECT_EQ(played.sliders, c.frame1.sliders) << c.what;
        EXPECT_EQ(played.elements, c.frame1.elements) << c.what;
        const FrameReplay::Controls paused = replay.ReplayControls(3, c.now);
        EXPECT_EQ(paused.sliders, c.now.sliders) << c.what << ": the paused frame itself";
        EXPECT_EQ(paused.elements, c.now.elements) << c.what << ": the paused frame itself";
    }
}

}  // namespace
