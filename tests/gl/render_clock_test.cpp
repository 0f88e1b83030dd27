// The clock a render hands the plug-in: time = frame / rate (exact fractions such as
// 30000/1001), bar phase from the tempo in 4/4, always in [0, 1); ramps run linearly from
// end to end and option ramps land on option values; frame rates and --param texts parse as
// documented. CPU only.
#include <gtest/gtest.h>

#include "media/ffmpeg_pipe.h"
#include "media/render_session.h"

namespace {

// A 4/4 bar lasts 240 / bpm seconds, so the phase is the fraction of seconds * bpm / 240. Frame 75
// at 30 fps is 2.5 s, which at 120 bpm is 1.25 bars: phase 0.25.
TEST(HostClock, TimeAndBarPhaseFollowFrameRateAndTempo) {
    struct Case {
        long frame;
        qvmedia::FrameRate rate;
        float bpm;
        double seconds;
        float phase;
    };
    const Case cases[] = {
        {0, {30, 1}, 120.0f, 0.0, 0.0f},
        {15, {30, 1}, 120.0f, 0.5, 0.25f},    // one beat of four
        {60, {30, 1}, 120.0f, 2.0, 0.0f},     // a whole bar: phase wraps to 0
        {75, {30, 1}, 120.0f, 2.5, 0.25f},
        {30, {10, 1}, 60.0f, 3.0, 0.75f},
        {30000, {30000, 1001}, 120.0f, 1001.0, 0.5f},  // 1001 s = 500.5 bars
    };
    // Seconds are held to double precision, which catches a rate rounded to 29.97 or a float in
    // between. The phase is a float, so it gets a tolerance.
    for (const Case& c : cases) {
        const qvhost::HostClock clock = qvmedia::HostClockAt(c.frame, c.rate, c.bpm);
        EXPECT_DOUBLE_EQ(clock.seconds, c.seconds) << "frame " << c.frame;
        EXPECT_NEAR(clock.barPhase, c.phase, 1e-4) << "frame " << c.frame;
    }
    // At this tempo and rate frames rarely fall on a bar line, so the phase approaches the wrap
    // from many distances. The range is half open: a fraction that rounds up to 1.0 as a float
    // fails here.
    for (long frame = 0; frame < 1000; ++frame) {
        const float phase = qvmedia::HostClockAt(frame, {30000, 1001}, 133.0f).barPhase;
        ASSERT_GE(phase, 0.0f);
        ASSERT_LT(phase, 1.0f);
    }
}

TEST(ControlRamp, RunsFromEndToEndAndStepsThroughOptions) {
    qvmedia::ControlRamp linear;
    linear.from = 0.2f;
    linear.to = 1.0f;
    // The position is frame / (count - 1), so the last frame lands on `to` itself. Frame 2 of 5 is
    // halfway: 0.2 + 0.5 * 0.8 = 0.6.
    EXPECT_FLOAT_EQ(linear.At(0, 5), 0.2f);
    EXPECT_FLOAT_EQ(linear.At(2, 5), 0.6f);
    EXPECT_FLOAT_EQ(linear.At(4, 5), 1.0f);
    // With a single frame count - 1 is 0, so this is a case of its own rather than a division.
    EXPECT_FLOAT_EQ(linear.At(0, 1), 1.0f) << "a one-frame clip shows the end value";
    qvmedia::ControlRamp option;
    option.from = 0;
    option.to = 3;
    // With steps set, the linear value snaps to the nearest listed one.
    option.steps = {0, 1, 2, 3};
    const float expected[] = {0, 0, 1, 1, 2, 2, 3};  // 0, .5, 1, 1.5 (ties stay low), 2, 2.5, 3
    for (long f = 0; f < 7; ++f) EXPECT_FLOAT_EQ(option.At(f, 7), expected[f]) << "frame " << f;

    qvhost::ParameterInfo palette;
    palette.type = FF_TYPE_OPTION;
    palette.elementNames = {"Crowd Heat", "Thermal", "Infra", "Night"};
    palette.elementValues = {0, 1, 2, 3};
    // No element has the value -1, so a call that returns true without writing its result is
    // caught.
    float value = -1;
    // Element names match without regard to case, and a number is taken as an element value. Text
    // that is neither, "nan" included, is refused.
    EXPECT_TRUE(qvmedia::ResolveControlValue(palette, "night", &value));
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_TRUE(qvmedia::ResolveControlValue(palette, "1", &value));
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FALSE(qvmedia::ResolveControlValue(palette, "Sepia", &value));
    EXPECT_FALSE(qvmedia::ResolveControlValue(palette, "nan", &value));
}

TEST(RenderTexts, FrameRatesAndParameterSettings) {
    struct RateCase {
        const char* text;
        bool ok;
        int num, den;
    };
    // Decimal spellings of the NTSC rates become exact fractions over 1001. Other decimals become
    // thousandths and stay unreduced: 12.5 is 12500/1000, not 25/2, and the check compares both
    // parts.
    const RateCase rates[] = {{"25", true, 25, 1},          {"29.97", true, 30000, 1001}, {"30000/1001", true, 30000, 1001},
                              {"12.5", true, 12500, 1000}, {"23.976", true, 24000, 1001}, {"0", false, 0, 0},          {"-3", false, 0, 0},
                              {"abc", false, 0, 0},        {"nan", false, 0, 0},        {"inf", false, 0, 0}};
    for (const RateCase& c : rates) {
        qvmedia::FrameRate rate;
        EXPECT_EQ(qvmedia::ParseFrameRate(c.text, &rate), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(rate.num, c.num) << c.text;
            EXPECT_EQ(rate.den, c.den) << c.text;
        }
    }
    struct ParamCase {
        const char* text;
        bool ok, ramp;
        const char *name, *from, *to;
    };
    // The name ends at the equals sign and must not be empty. One colon in the value makes a ramp;
    // a plain value leaves `to` empty.
    const ParamCase params[] = {
        {"Mix=0.5", true, false, "Mix", "0.5", ""},
        {"Mix=0:1", true, true, "Mix", "0", "1"},
        {"Palette=Crowd Heat:Night", true, true, "Palette", "Crowd Heat", "Night"},
        {"Render_Scale=50%", true, false, "Render_Scale", "50%", ""},
        {"Mix=a:b:c", true, false, "Mix", "a:b:c", ""},  // not a ramp: resolved as one value
        {"Mix", false, false, "", "", ""},
        {"=3", false, false, "", "", ""},
    };
    for (const ParamCase& c : params) {
        qvmedia::ParamSetting s;
        std::string error;
        EXPECT_EQ(qvmedia::ParseParamSetting(c.text, &s, &error), c.ok) << c.text;
        // For a refused text only the return value counts; the fields are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(s.ramp, c.ramp) << c.text;
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.from, c.from);
        EXPECT_EQ(s.to, c.to);
    }
    // A pattern needs a %d, with or without a zero-padded width. A percent sign alone does not
    // make one.
    EXPECT_TRUE(qvmedia::IsSequencePattern("shots/img_%04d.png"));
    EXPECT_TRUE(qvmedia::IsSequencePattern("img_%d.png"));
    EXPECT_FALSE(qvmedia::IsSequencePattern("100%.png"));
    EXPECT_FALSE(qvmedia::IsSequencePattern("clip.mp4"));
}

}  // namespace
