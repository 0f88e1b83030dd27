// Effect memory through plugMain, with a test effect that opts in to all three services and
// shows what its main pass receives: echo slot sizes (with and without the texel cap), the
// capture interval (echoDelay, or the Delay parameter with its 0.02 s floor), newest-first
// order with ages, one slot behind all four names, refill after a pause or a clock jump back,
// a host clock standing still counting the real time between frames (the echo moves on),
// pre-pass sizes, three state passes in order, stateDt, clearing after a pause, and a failed
// pre target leaving preTex unbound. The test host checks its GL state after every call.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/case_names.h"
#include "tests/gl/memory_plugin.h"

namespace {

using qvtest::MemoryPlugin;

// What one frame's first pixel must carry.
struct Expect {
    enum Kind { Colour, Float, NearFloat, Uint, Size } kind;
    double value = 0.0;  // colour number, float, tolerance base or count
    int width = 0, height = 0;
};
Expect ColourOf(int k) { return {Expect::Colour, double(k)}; }
Expect FloatOf(double value) { return {Expect::Float, value}; }
Expect NearlyFloat(double value) { return {Expect::NearFloat, value}; }
Expect UintOf(unsigned value) { return {Expect::Uint, double(value)}; }
Expect SizeOf(int width, int height) { return {Expect::Size, 0.0, width, height}; }

struct Step {
    double time;
    int colour;
    Show show;
    Expect expect;
    int width = 64, height = 36;
};

Show EchoPicture(int i) { return static_cast<Show>(static_cast<int>(Show::Echo0) + i); }
Show EchoAge(int i) { return static_cast<Show>(static_cast<int>(Show::EchoAge0) + i); }

QvMemoryEffectConfig WithHistory(int frames, float scale = 0.5f) {
    QvMemoryEffectConfig c;
    c.historyFrames = frames;
    c.echoScale = scale;
    return c;
}

struct Script {
    const char* what;
    MemoryPlugin plugin;
    float delay;  // value of the Delay parameter; NaN: left alone
    QvMemoryEffectConfig config;
    std::vector<Step> steps;
};

void PrintTo(const Script& script, std::ostream* out) {
    *out << script.what;
}

constexpr float kNoDelay = std::numeric_limits<float>::quiet_NaN();

class EffectMemory : public qvtest::MemoryPluginTest, public ::testing::WithParamInterface<Script> {
protected:
    void Check(const Step& step, const std::array<uint8_t, 4>& pixel, size_t index) {
        const uint32_t value = Value(pixel);
        const std::string where = "step " + std::to_string(index) + " at " + std::to_string(step.time) + " s";
        switch (step.expect.kind) {
        case Expect::Colour:
            EXPECT_EQ(pixel, qvtest::SolidColour(static_cast<int>(step.expect.value))) << where;
            break;
        case Expect::Float:
            EXPECT_EQ(value, qvtest::BitsOfFloat(static_cast<float>(step.expect.value)))
                << where << ": " << qvtest::FloatFromBits(value) << " instead of " << step.expect.value;
            break;
        case Expect::NearFloat:  // half-float storage
            EXPECT_NEAR(qvtest::FloatFromBits(value), step.expect.value, std::abs(step.expect.value) * 1e-3 + 1e-6)
                << where;
            break;
        case Expect::Uint:
            EXPECT_EQ(value, static_cast<uint32_t>(step.expect.value)) << where;
            break;
        case Expect::Size:
            EXPECT_EQ(value >> 16, static_cast<uint32_t>(step.expect.width)) << where << " (width)";
            EXPECT_EQ(value & 0xFFFFu, static_cast<uint32_t>(step.expect.height)) << where << " (height)";
            break;
        }
    }
};

TEST_P(EffectMemory, FramesShowTheExpectedMemory) {
    const Script& script = GetParam();
    Load(script.plugin, script.config);
    auto instance = Instantiate(script.steps.front().width, script.steps.front().height);
    ASSERT_NE(instance, nullptr);
    std::string error;
    ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string("Full"), &error)) << error;
    if (!std::isnan(script.delay)) {
        ASSERT_TRUE(instance->SetParameter("Delay", script.delay, &error)) << error;
    }
    for (size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        Check(step, Frame(*instance, step.time, step.colour, step.show, step.width, step.height), i);
    }
    instance->Deinstantiate();
}

const double t0 = 16.0;  // times below are t0 plus binary fractions, exact in double

INSTANTIATE_TEST_SUITE_P(
    Echo, EffectMemory,
    ::testing::Values(
        Script{"slot size half the viewport", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, Show::EchoSize, SizeOf(32, 18)}, {t0, 0, Show::EchoCount, UintOf(4)}}},
        Script{"slot size never below 8", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, Show::EchoSize, SizeOf(8, 8), 14, 10}}},
        Script{"slot size at the cap", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(2, 20.0f),
               {{t0, 0, Show::EchoSize, SizeOf(1920, 1080), 96, 54}}},
        Script{"slot size capped", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(2, 40.0f),
               {{t0, 0, Show::EchoSize, SizeOf(1920, 1080), 96, 54},     // 3840 x 2160 asked
                {t0 + 1, 0, Show::EchoSize, SizeOf(2036, 1018), 100, 50}}},  // 4000 x 2000 asked
        Script{"every 0.1 s without a Delay parameter", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 0.09375, 1, EchoPicture(0), ColourOf(0)},
                {t0 + 0.1015625, 2, EchoPicture(0), ColourOf(2)},
                {t0 + 0.1953125, 3, EchoPicture(0), ColourOf(2)},
                {t0 + 0.203125, 4, EchoPicture(0), ColourOf(4)},
                // newest first: slot 1, slot 0, then the two slots still holding the reset frame
                // (each frame a little later: a frame at the same host time counts as 1/60 s)
                {t0 + 0.25, 5, EchoPicture(1), ColourOf(2)},
                {t0 + 0.2578125, 5, EchoPicture(2), ColourOf(0)},
                {t0 + 0.265625, 5, EchoPicture(3), ColourOf(0)},
                {t0 + 0.2734375, 5, EchoAge(0), FloatOf(0.0703125)},
                {t0 + 0.28125, 5, EchoAge(1), FloatOf(0.1796875)},
                {t0 + 0.2890625, 5, EchoAge(2), FloatOf(0.2890625)},
                {t0 + 0.296875, 5, EchoAge(3), FloatOf(0.296875)}}},
        Script{"every 0.02 s with Delay 0", MemoryPlugin::WithDelay, 0.0f, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 0.015625, 1, EchoPicture(0), ColourOf(0)},
                {t0 + 0.0234375, 2, EchoPicture(0), ColourOf(2)},
                {t0 + 0.0390625, 3, EchoPicture(0), ColourOf(2)},
                {t0 + 0.046875, 4, EchoPicture(0), ColourOf(4)}}},
        Script{"Delay 0.5 replaces echoDelay", MemoryPlugin::WithDelay, 0.5f, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 0.25, 1, EchoPicture(0), ColourOf(0)},
                {t0 + 0.4375, 2, EchoPicture(0), ColourOf(0)},
                {t0 + 0.5, 3, EchoPicture(0), ColourOf(3)}}},
        Script{"one slot behind all four names", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(1),
               {{t0, 0, EchoAge(0), FloatOf(0.0)},
                {t0 + 0.0625, 1, EchoPicture(0), ColourOf(0)},
                {t0 + 0.0703125, 1, EchoPicture(1), ColourOf(0)},
                {t0 + 0.078125, 1, EchoPicture(2), ColourOf(0)},
                {t0 + 0.0859375, 1, EchoPicture(3), ColourOf(0)},
                {t0 + 0.09375, 1, EchoAge(0), FloatOf(0.09375)},
                {t0 + 0.09765625, 1, EchoAge(3), FloatOf(0.09765625)},
                {t0 + 0.125, 2, EchoPicture(3), ColourOf(2)},
                {t0 + 0.15625, 2, EchoAge(2), FloatOf(0.03125)},
                {t0 + 0.1875, 2, Show::EchoCount, UintOf(1)}}},
        Script{"a pause over 1.5 s refills every slot", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 0.125, 1, EchoPicture(0), ColourOf(1)},
                {t0 + 0.25, 2, EchoPicture(1), ColourOf(1)},
                {t0 + 1.8125, 3, EchoAge(3), FloatOf(0.0)},
                {t0 + 1.8125, 3, EchoPicture(3), ColourOf(3)},
                {t0 + 1.8125, 3, EchoPicture(2), ColourOf(3)},
                {t0 + 1.8125, 3, EchoPicture(1), ColourOf(3)}}},
        Script{"a gap of exactly 1.5 s is an ordinary capture", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 1.5, 1, EchoPicture(0), ColourOf(1)},
                {t0 + 1.5, 1, EchoPicture(1), ColourOf(0)}}},
        Script{"the clock going back refills", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 0.125, 1, EchoPicture(0), ColourOf(1)},
                {t0 - 1.0, 2, EchoPicture(3), ColourOf(2)}}},
        Script{"a new viewport size refills", MemoryPlugin::WithoutDelay, kNoDelay, WithHistory(4),
               {{t0, 0, EchoPicture(0), ColourOf(0)},
                {t0 + 0.03125, 1, EchoPicture(3), ColourOf(1), 48, 27},
                {t0 + 0.03125, 1, Show::EchoSize, SizeOf(24, 14), 48, 27}}}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

QvMemoryEffectConfig WithState(int iterations, float scale = 1.0f) {
    QvMemoryEffectConfig c;
    c.historyFrames = 0;
    c.stateIterations = iterations;
    c.stateScale = scale;
    return c;
}

class EffectMemoryPlugin : public qvtest::MemoryPluginTest {};

int64_t g_drivenNow = 0;
int64_t DrivenClock() {
    return g_drivenNow;
}

// A host clock that stands still (or no host time at all) moves the memory on by the real time
// between frames (the monotonic clock, driven here), so the state steps and echoes run at the
// same speed at 60, 144 and 240 fps: stateDt is the frame interval, not 1/60 s.
TEST_F(EffectMemoryPlugin, StandingHostClockCountsTheRealTimeBetweenFrames) {
    Load(MemoryPlugin::WithDelay, WithState(1));
    overrideClock_(DrivenClock);
    for (const double fps : {60.0, 144.0, 240.0}) {
        g_drivenNow = 1'000'000'000;
        auto instance = Instantiate(64, 36);
        ASSERT_NE(instance, nullptr);
        std::string error;
        ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string("Full"), &error)) << error;
        for (int n = 0; n < 8; ++n) {
            g_drivenNow = 1'000'000'000 + std::llround(n / fps * 1e9);
            const float dt = qvtest::FloatFromBits(Value(Frame(*instance, t0, 0, Show::StateDt, 64, 36)));
            if (n >= 2) {  // the first frames reset the state
                EXPECT_NEAR(dt, 1.0 / fps, 1e-3 / fps) << fps << " fps, frame " << n;
            }
        }
        instance->Deinstantiate();
    }
}

const double tiny = 0.0009765625;  // 2^-10 s, closer than 1/240 s

INSTANTIATE_TEST_SUITE_P(
    State, EffectMemory,
    ::testing::Values(
        Script{"three passes in order", MemoryPlugin::WithoutDelay, kNoDelay, WithState(3),
               {{t0, 0, Show::StateOrder, FloatOf(27.0)},  // passes 0, 1, 2 in base 4: 1, 2, 3
                {t0 + 0.0625, 0, Show::StateOrder, FloatOf(27.0)},
                {t0 + 0.125, 0, Show::StatePasses, FloatOf(9.0)}}},
        Script{"kept across gaps up to 1 s, cleared after longer ones", MemoryPlugin::WithoutDelay, kNoDelay,
               WithState(1),
               {{t0, 0, Show::StatePasses, FloatOf(1.0)},
                {t0, 0, Show::StatePasses, FloatOf(2.0)},
                {t0 + 0.5, 0, Show::StatePasses, FloatOf(3.0)},
                {t0 + 1.5, 0, Show::StatePasses, FloatOf(4.0)},
                {t0 + 2.5625, 0, Show::StatePasses, FloatOf(1.0)},
                {t0 + 2.625, 0, Show::StatePasses, FloatOf(2.0)},
                {t0 + 2.0, 0, Show::StatePasses, FloatOf(1.0)}}},  // the clock went back
        Script{"stateDt", MemoryPlugin::WithoutDelay, kNoDelay, WithState(1),
               {{t0, 0, Show::StateDt, FloatOf(1.0 / 60.0)},
                {t0 + tiny, 0, Show::StateDt, FloatOf(1.0 / 240.0)},
                {t0 + tiny + 0.0625, 0, Show::StateDt, FloatOf(0.0625)},
                {t0 + tiny + 0.5625, 0, Show::StateDt, FloatOf(1.0 / 15.0)},
                {t0 + tiny + 0.59375, 0, Show::StateSeenDt, NearlyFloat(0.03125)},
                {t0 + tiny + 1.65625, 0, Show::StateDt, FloatOf(1.0 / 60.0)}}},
        Script{"state size and texel follow the viewport", MemoryPlugin::WithoutDelay, kNoDelay, WithState(1, 0.5f),
               {{t0, 0, Show::StateSize, SizeOf(32, 18)},
                {t0, 0, Show::StateTexelX, FloatOf(1.0f / 32.0f)},
                {t0 + 0.0625, 0, Show::StatePasses, FloatOf(3.0)},
                {t0 + 0.125, 0, Show::StatePasses, FloatOf(1.0), 48, 27},  // re-created: cleared
                {t0 + 0.125, 0, Show::StateSize, SizeOf(24, 14), 48, 27}}},
        Script{"state passes read the pre-pass", MemoryPlugin::WithoutDelay, kNoDelay, WithState(1),
               {{t0, 3, Show::StatePreRed, NearlyFloat(qvtest::SolidColour(3)[0] / 255.0)},
                {t0, 3, Show::PrePicture, ColourOf(3)},
                {t0, 3, Show::PreSize, SizeOf(64, 36)},
                {t0, 3, Show::PreTexelX, FloatOf(1.0f / 64.0f)}}}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

// Pre-pass sizes at full render size; the other services are off to keep large frames cheap.
struct PreSizeCase {
    const char* what;
    int width, height;
    const char* renderScale;
    int fixedWidth, fixedHeight;
    int expectedWidth, expectedHeight;
};

void PrintTo(const PreSizeCase& c, std::ostream* out) {
    *out << c.what;
}

class PreSize : public qvtest::MemoryPluginTest, public ::testing::WithParamInterface<PreSizeCase> {};

TEST_P(PreSize, FollowsTheRenderSize) {
    const PreSizeCase& c = GetParam();
    QvMemoryEffectConfig config;
    config.historyFrames = 0;
    config.state = false;
    config.preFixedWidth = c.fixedWidth;
    config.preFixedHeight = c.fixedHeight;
    Load(MemoryPlugin::WithoutDelay, config);
    auto instance = Instantiate(c.width, c.height);
    ASSERT_NE(instance, nullptr);
    std::string error;
    ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string(c.renderScale), &error)) << error;
    const uint32_t size = Value(Frame(*instance, t0, 0, Show::PreSize, c.width, c.height));
    EXPECT_EQ(size >> 16, static_cast<uint32_t>(c.expectedWidth));
    EXPECT_EQ(size & 0xFFFFu, static_cast<uint32_t>(c.expectedHeight));
    instance->Deinstantiate();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreSize,
    ::testing::Values(PreSizeCase{"1080p render keeps 720 lines", 1920, 1080, "Full", 0, 0, 1280, 720},
                      PreSizeCase{"720p render at full size", 1280, 720, "Full", 0, 0, 1280, 720},
                      PreSizeCase{"half-size render", 64, 36, "50%", 0, 0, 32, 18},
                      PreSizeCase{"fixed size", 64, 36, "Full", 256, 4, 256, 4}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

class MemoryTargets : public qvtest::MemoryPluginTest {};

TEST_F(MemoryTargets, PreTargetThatCannotBeMadeIsLeftUnbound) {
    // A fixed size of zero lines cannot be allocated: the pre-pass is skipped every frame and
    // preTex reads whatever unit 0 holds (the input, 128 x 64 allocated), without a GL error.
    QvMemoryEffectConfig config;
    config.preFixedWidth = 256;
    config.preFixedHeight = 0;
    Load(MemoryPlugin::WithoutDelay, config);
    auto instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        const uint32_t size = Value(Frame(*instance, t0 + frame, 0, Show::PreSize, 64, 36, 128, 64));
        EXPECT_EQ(size, (128u << 16) | 64u);
    }
    // The state passes still run, without the pre-pass.
    EXPECT_EQ(Value(Frame(*instance, t0 + 2, 0, Show::StateOrder, 64, 36)), qvtest::BitsOfFloat(27.0f));
    instance->Deinstantiate();
}

TEST_F(MemoryTargets, EchoSlotsHoldOnlyTheVisiblePicture) {
    // The input's picture fills a quarter of a texture padded with transparent black: every
    // slot, stretched over the output, shows the picture's colour and nothing of the padding.
    Load(MemoryPlugin::WithoutDelay, WithHistory(2));
    auto instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        Frame(*instance, t0, 4, EchoPicture(slot), 64, 36, 128, 72);
        const std::vector<uint8_t> pixels = target_.ReadRGBA8();
        const auto colour = qvtest::SolidColour(4);
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            wrong += !std::equal(colour.begin(), colour.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_EQ(wrong, 0) << "pixels of echoTex" << slot << " that are not the picture's colour";
    }
    instance->Deinstantiate();
}

TEST_F(MemoryTargets, LiveAsLongAsTheInstance) {
    // Created by the first frames, nothing made in steady frames, all gone after de-instantiation.
    Load(MemoryPlugin::WithoutDelay);
    const int before = qvtest::LiveGLObjects();
    {
        auto instance = Instantiate(64, 36);
        ASSERT_NE(instance, nullptr);
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(64, 36));
        auto target = qvhost::HostFramebuffer::Create(64, 36);
        double time = t0;
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                EXPECT_TRUE(instance->SetTime(time += 0.25));  // every frame captures an echo
                EXPECT_TRUE(instance->ProcessFrame(input, target));
            }
        };
        frames(8);  // the copies of the main program are built once its state has held
        qvtesthost::GLObjectWatch watch;
        watch.Begin();
        frames(5);
        const qvtesthost::GLObjectChange change = watch.End();
        EXPECT_EQ(change.liveDelta, 0) << change.detail;
        EXPECT_LE(change.namesIssued, 0) << change.detail;
        instance->Deinstantiate();
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

}  // namespace
