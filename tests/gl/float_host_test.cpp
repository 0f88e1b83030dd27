// A host that mixes in 16 bits (RGBA16F input texture and framebuffer, where nothing clamps what
// the effect writes) gets only finite values in 0..1, on every output path (direct, scaled and
// blitted, debris composite), and within one level the picture an 8-bit framebuffer gets from the
// same input (an 8-bit input texture is filtered at another precision). One input
// frame full of NaN and infinity from a broken effect upstream leaves no trace in a show with
// every history on: every later value stays finite and in range, and 10 s later the picture is
// the one of the same show without the broken frame.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "testhost/format_texture.h"
#include "tests/case_names.h"
#include "tests/gl/gl_fixture.h"

namespace {

// Wide and low: the analysis fields are 480 wide whatever the output, their height follows it.
constexpr int kW = 96, kH = 40;
constexpr double kFps = 5.0;

struct Setting {
    const char* name;
    const char* value;  // a number or an option's element
};

using Pixels = std::vector<float>;

class FloatHost : public qvtest::PluginTest {
protected:
    void SetUp() override {
        qvtest::PluginTest::SetUp();
        if (!std::getenv("FX_DEMO_CLOCK") || !std::getenv("FX_FULL_MAIN"))
            GTEST_SKIP() << "needs FX_DEMO_CLOCK and FX_FULL_MAIN (ctest entry FloatHost)";
    }

    // `frames` frames of the walking sample at kFps, handed over as a 16-bit host does (RGBA16F)
    // and drawn into a framebuffer of `format`; frame `broken` (-1: none) comes from a broken
    // effect upstream. `seen` gets every frame's framebuffer as floats.
    void Show(const std::vector<Setting>& settings, GLenum format, int frames, int broken,
              const std::function<void(int frame, const Pixels&)>& seen) {
        auto instance = Instantiate(kW, kH);
        ASSERT_NE(instance, nullptr);
        for (const Setting& s : settings) {
            std::string error;
            ASSERT_TRUE(instance->SetParameterFromText(s.name, s.value, &error)) << error;
        }
        auto input =
            qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kW, kH, 0, kFps), 0, 0, nullptr, GL_RGBA16F);
        auto target = qvhost::HostFramebuffer::Create(kW, kH, format);
        ASSERT_TRUE(input.Valid() && target.Valid());
        for (int f = 0; f < frames; ++f) {
            ASSERT_TRUE(input.Upload(qvtesthost::MakeAnimatedSample(kW, kH, f, kFps)));
            if (f == broken) {
                ASSERT_TRUE(qvtesthost::BreakTexels(input));
            }
            instance->SetTime(f / kFps);
            ASSERT_TRUE(instance->ProcessFrame(input, target)) << "frame " << f;
            seen(f, target.ReadFloat());
        }
    }
};

// The first value outside 0..1 or not finite, as text; empty when there is none.
std::string FirstOutOfRange(const Pixels& pixels) {
    for (size_t i = 0; i < pixels.size(); ++i)
        if (!(pixels[i] >= 0.0f && pixels[i] <= 1.0f))  // NaN fails both
            return "pixel " + std::to_string(i / 4) + " channel " + std::to_string(i % 4) + " = " +
                   std::to_string(pixels[i]);
    return "";
}

// The 8-bit level of a value; a value that is not finite is far from every level.
int Level(float v) { return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -4.0f, 4.0f) * 255.0f)) : 100000; }

// Number of values whose 8-bit levels differ by more than one, and the largest difference.
int LevelsApart(const Pixels& a, const Pixels& b, int* largest) {
    int count = 0;
    *largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = std::abs(Level(a[i]) - Level(b[i]));
        *largest = std::max(*largest, d);
        count += d > 1 ? 1 : 0;
    }
    return count;
}

struct Scenario {
    const char* name;
    std::vector<Setting> settings;
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& param) { return qvtest::CaseName(param.param.name); }

class FloatHostScenario : public FloatHost, public ::testing::WithParamInterface<Scenario> {};

TEST_P(FloatHostScenario, SameValuesAsAnEightBitHostAllInRange) {
    constexpr int kFrames = 10;  // the figure walks: motion, reveal and debris all have something to do
    std::vector<Pixels> eightBit(kFrames);
    Show(GetParam().settings, GL_RGBA8, kFrames, -1, [&](int f, const Pixels& p) { eightBit[f] = p; });
    Show(GetParam().settings, GL_RGBA16F, kFrames, -1, [&](int f, const Pixels& p) {
        const std::string bad = FirstOutOfRange(p);
        EXPECT_TRUE(bad.empty()) << "frame " << f << ": " << bad;
        int largest = 0;
        EXPECT_EQ(LevelsApart(p, eightBit[f], &largest), 0) << "frame " << f << ", largest difference " << largest;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FloatHostScenario,
    ::testing::Values(
        Scenario{"Defaults", {}},
        Scenario{"Studio3DFullFrame", {{"Studio_3D", "1"}}},
        Scenario{"Studio3DPersonRelief", {{"Studio_3D", "1"}, {"Scope", "Person"}, {"Volume_3D", "1"}}},
        Scenario{"RevealOverStudio3D", {{"Studio_3D", "1"}, {"Scope", "Person"}, {"Motion_Mode", "Motion"}}},
        Scenario{"DebrisOverStudio3D",
                 {{"Studio_3D", "1"}, {"Scope", "Person"}, {"Material", "Gas Fire"}, {"Debris", "1"}}},
        Scenario{"ScaledStudio3D", {{"Studio_3D", "1"}, {"Scope", "Person"}, {"Render_Scale", "50%"}}}),
    ScenarioName);

// Shows with every history on. With the stabiliser (Edge Smooth, and the reveal) its 8-bit copy of
// the input is what every later pass reads; without it the mask field, motion, body physics and
// the main pass read the host's texture themselves.
struct HistoryShow {
    const char* name;
    std::vector<Setting> settings;
};
void PrintTo(const HistoryShow& s, std::ostream* os) { *os << s.name; }
std::string HistoryShowName(const ::testing::TestParamInfo<HistoryShow>& param) {
    return qvtest::CaseName(param.param.name);
}

class FloatHostBrokenFrame : public FloatHost, public ::testing::WithParamInterface<HistoryShow> {};

TEST_P(FloatHostBrokenFrame, LeavesNothingBehind) {
    constexpr int kBroken = 5;                                           // 1 s in, while the figure walks
    constexpr int kFrames = kBroken + 1 + static_cast<int>(10 * kFps);  // and 10 s after it
    std::vector<Pixels> clean(kFrames);
    Show(GetParam().settings, GL_RGBA16F, kFrames, -1, [&](int f, const Pixels& p) { clean[f] = p; });
    int lastDiffering = -1;
    int largest = 0;
    Show(GetParam().settings, GL_RGBA16F, kFrames, kBroken, [&](int f, const Pixels& p) {
        const std::string bad = FirstOutOfRange(p);
        EXPECT_TRUE(bad.empty()) << "frame " << f << ": " << bad;
        int apart = 0;
        if (LevelsApart(p, clean[f], &apart) > 0)
            lastDiffering = f;
        if (f == kFrames - 1)
            largest = apart;
    });
    // The broken frame must show, or this proves nothing; 10 s later it must be gone.
    EXPECT_GE(lastDiffering, kBroken);
    EXPECT_LT(lastDiffering, kFrames - 1) << "largest difference at the end " << largest;
}

INSTANTIATE_TEST_SUITE_P(
    Histories, FloatHostBrokenFrame,
    ::testing::Values(HistoryShow{"WithStabiliserAndReveal",
                                  {{"Scope", "Person"}, {"Motion_Mode", "Motion"}, {"Inertia", "2"},
                                   {"Studio_3D", "1"}, {"Material", "Gas Fire"}, {"Debris", "1"}}},
                      HistoryShow{"OnTheHostTexture",
                                  {{"Scope", "Person"}, {"Edge_Smooth", "0"}, {"Inertia", "2"},
                                   {"Studio_3D", "1"}, {"Material", "Gas Fire"}, {"Debris", "1"}}}),
    HistoryShowName);

}  // namespace
