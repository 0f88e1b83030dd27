// The pacing of specialised copies, without GL: for a table of host clocks and control movements,
// the frames that draw with a copy. The hold counts on the copy's key (a slider moving inside one
// key holds), on the distance the clock travelled (backwards as forwards; a seek counts as one
// ordinary step), and a copy built for a key that came and went draws from the key's first frame
// when it comes back. One instance's frames: one build step a frame, as in the plug-in.
#include "shell/build_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "framework/main_variants.h"
#include "tests/case_names.h"

namespace {

constexpr double kStep = 1.0 / 32.0;  // a frame of the host clock (exact in binary)

struct HoldCase {
    const char* label;
    int frames;
    std::function<double(int)> clock;    // host time of frame i
    std::function<MainVariantKey(int)> key;  // what the controls of frame i pick
    std::string draws;                   // per frame: '#' a copy draws, '.' the full program
};

// The key as Studio 3D and Palette pick it.
MainVariantKey KeyOf(float studio3D, float palette) {
    MainVariantKey key;
    key.switches.studio3D = studio3D > 0.001f;
    key.folded.push_back({"Palette", FoldedValue(palette, true)});
    return key;
}

std::string Repeat(int count, char c) {
    return std::string(static_cast<size_t>(count), c);
}

// Frames as the plug-in runs them: a budget per frame, a copy per key.
std::string FramesDrawn(const HoldCase& c) {
    ClockDistance clock;
    StateHold hold;
    std::map<uint64_t, CopyPace> copies;
    std::string drawn;
    for (int i = 0; i < c.frames; ++i) {
        BuildBudget budget;
        const double travelled = clock.Advance(c.clock(i));
        const uint64_t key = c.key(i).Hash();
        const double held = hold.Held(key, travelled);
        CopyPace& copy = copies[key];
        copy.TakeStep(held, travelled, budget);
        const bool draws = copy.Draws(held, travelled);
        if (draws)
            copy.SetDrawn();
        drawn += draws ? '#' : '.';
    }
    return drawn;
}

class BuildPacing : public testing::TestWithParam<HoldCase> {};

TEST_P(BuildPacing, FramesDrawnWithACopy) {
    EXPECT_EQ(FramesDrawn(GetParam()), GetParam().draws);
}

const auto kForward = [](int i) { return 10.0 + i * kStep; };

// Held from frame 0: stages at 0.25 s (frame 8), link at frame 9, drawn from 0.5 s (frame 16).
const std::string kHeld48 = Repeat(16, '.') + Repeat(32, '#');

INSTANTIATE_TEST_SUITE_P(
    Clocks, BuildPacing,
    testing::Values(
        HoldCase{"held", 48, kForward, [](int) { return KeyOf(0.5f, 2.0f); }, kHeld48},
        // An LFO on Studio 3D, 0.3 to 0.9: every value picks the same copy.
        HoldCase{"LFO inside one key", 48, kForward,
                 [](int i) { return KeyOf(0.6f + 0.3f * float(std::sin(i * 0.7)), 2.0f); }, kHeld48},
        // A host automation ramp on the Palette option between elements 1.5 and 2.49: element 2.
        HoldCase{"option ramp inside one element", 48, kForward,
                 [](int i) { return KeyOf(0.5f, 1.5f + 0.02f * float(i)); }, kHeld48},
        // Palette switched every 10 frames (0.31 s) among three: each is built in its first slot
        // and never held 0.5 s, but from its second slot on it draws from its first frame.
        HoldCase{"switched on the beat", 90, kForward, [](int i) { return KeyOf(0.5f, float((i / 10) % 3)); },
                 Repeat(30, '.') + Repeat(60, '#')},
        // Reverse playback holds as forward playback does.
        HoldCase{"backwards", 48, [](int i) { return 10.0 - i * kStep; }, [](int) { return KeyOf(0.5f, 2.0f); },
                 kHeld48},
        // Scrubbing to and fro, one frame each way.
        HoldCase{"to and fro", 48, [](int i) { return 10.0 + (i % 2) * kStep; },
                 [](int) { return KeyOf(0.5f, 2.0f); }, kHeld48},
        // A seek of 10 s at frame 5 (held 0.125 s) counts as 0.125 s: stages at the seek, link the
        // frame after, drawn from 0.5 s (frame 13), three frames earlier than without the seek.
        HoldCase{"seek forward", 40, [](int i) { return i < 5 ? kForward(i) : kForward(i) + 10.0; },
                 [](int) { return KeyOf(0.5f, 2.0f); }, Repeat(13, '.') + Repeat(27, '#')},
        HoldCase{"seek back", 40, [](int i) { return i < 5 ? kForward(i) : kForward(i) - 8.0; },
                 [](int) { return KeyOf(0.5f, 2.0f); }, Repeat(13, '.') + Repeat(27, '#')},
        // A key that changes at the seek starts its hold there, as any new key does.
        HoldCase{"seek to a new key", 40, [](int i) { return i < 5 ? kForward(i) : kForward(i) + 10.0; },
                 [](int i) { return KeyOf(0.5f, i < 5 ? 1.0f : 2.0f); }, Repeat(21, '.') + Repeat(19, '#')},
        // Studio 3D switched off and on every 12 frames: held 0.34 s each, so each key is built in
        // its first slot and draws from its second.
        HoldCase{"switch on and off", 60, kForward, [](int i) { return KeyOf((i / 12) % 2 ? 0.0f : 0.7f, 2.0f); },
                 Repeat(24, '.') + Repeat(36, '#')}),
    qvtest::LabelName{});

// A step counts its size up to the longest step; a clock that stands or reads NaN adds nothing.
TEST(ClockDistance, CountsEveryStepEitherWayUpToTheLongest) {
    ClockDistance clock;
    EXPECT_EQ(clock.Advance(5.0), 0.0);
    EXPECT_EQ(clock.Advance(5.0 + kStep), kStep);
    EXPECT_EQ(clock.Advance(5.0), 2 * kStep);
    EXPECT_EQ(clock.Advance(5.0), 2 * kStep);
    EXPECT_EQ(clock.Advance(-1e300), 2 * kStep + build_pacing::kLongestStepSeconds);
    EXPECT_EQ(clock.Advance(std::nan("")), 2 * kStep + build_pacing::kLongestStepSeconds);
    EXPECT_EQ(clock.Advance(std::nan("")), 2 * kStep + build_pacing::kLongestStepSeconds);
    EXPECT_EQ(clock.Advance(0.0), 2 * kStep + build_pacing::kLongestStepSeconds);  // NaN to 0: no step
    EXPECT_EQ(clock.Frames(), 8u);
}

}  // namespace
