// The frei0r filter as a frei0r host calls it, loaded with dlopen: what it tells a host about
// itself and its controls; that bad host input (sizes, numbers, names, null pointers, NaN time)
// never crashes and leaves the control as the rules say; that milliseconds and seconds give
// the same frames; that a seek starts the effect's histories afresh, so the frame after it
// equals a fresh instance's; that a redraw at the same time never advances them; and that one
// instance called from two threads at once draws every frame; that one host part's
// f0r_deinit, or the last one while an instance lives, never stops another instance; and that
// the filter leaves the host's environment alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "testhost/animated_sample.h"
#include "host/egl_context.h"
#include "frei0r/frei0r_library.h"

namespace {

const qvfrei0r::Frei0rApi& Filter() {
    static const qvfrei0r::Frei0rApi api = [] {
        std::string error;
        qvfrei0r::Frei0rApi a = qvfrei0r::LoadFrei0r(QV_FREI0R_PATH, &error);
        EXPECT_TRUE(a.ready) << error;
        return a;
    }();
    return api;
}

constexpr int kWidth = 64, kHeight = 48;

// An instance and the frames it makes.
class Instance {
public:
    Instance(int width = kWidth, int height = kHeight) : width_(width), height_(height) {
        handle_ = Filter().construct(width, height);
        EXPECT_NE(handle_, nullptr);
    }
    ~Instance() { Filter().destruct(handle_); }
    void Set(int index, double value) { Filter().set(handle_, &value, index); }
    void Set(int index, const char* value) { Filter().set(handle_, &value, index); }
    double Number(int index) {
        double v = -1;
        Filter().get(handle_, &v, index);
        return v;
    }
    std::string Text(int index) {
        const char* v = nullptr;
        Filter().get(handle_, &v, index);
        return v ? v : "(null)";
    }
    // Sample frame `frame` at `time` (in whatever unit the case uses).
    std::vector<uint8_t> Frame(int frame, double time) {
        const qvhost::Image in = qvtesthost::MakeAnimatedSample(width_, height_, frame, 25.0);
        std::vector<uint8_t> out(in.rgba.size());
        Filter().update(handle_, time, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                        reinterpret_cast<uint32_t*>(out.data()));
        return out;
    }
    f0r_instance_t Handle() const { return handle_; }

private:
    int width_, height_;
    f0r_instance_t handle_ = nullptr;
};

// Controls by position (the host's order).
enum : int { kPalette = 0, kBlur = 1, kGrain = 3, kMotionMode = 7, kDebris = 12, kMaterial = 15, kInertia = 17, kScope = 18 };

// A look that keeps histories: the reveal, inertia and debris on the keyed performer.
void SetHistoryLook(Instance& i) {
    i.Set(kScope, "Person");
    i.Set(kMotionMode, "Motion");
    i.Set(kMaterial, "Sparks");
    i.Set(kDebris, 1.0);
    i.Set(kInertia, 1.0);
}

TEST(Frei0rFilter, TellsTheHostWhatItIs) {
    ASSERT_TRUE(Filter().ready);
    f0r_plugin_info_t info{};
    Filter().pluginInfo(&info);
    EXPECT_STREQ(info.name, "Quor Vantor");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    ASSERT_EQ(info.num_params, 22);
    const struct {
        int index;
        const char* name;
        int type;
    } expected[] = {{kPalette, "Palette", F0R_PARAM_STRING}, {kBlur, "Blur", F0R_PARAM_DOUBLE},
                    {kMotionMode, "Motion Mode", F0R_PARAM_STRING}, {11, "Studio 3D", F0R_PARAM_DOUBLE},
                    {21, "Render Scale", F0R_PARAM_STRING}};
    for (const auto& e : expected) {
        f0r_param_info_t p{};
        Filter().paramInfo(&p, e.index);
        EXPECT_STREQ(p.name, e.name);
        EXPECT_EQ(p.type, e.type) << e.name;
        EXPECT_TRUE(p.explanation && std::strlen(p.explanation) > 10) << e.name;
    }
    f0r_param_info_t untouched{"unchanged", -1, nullptr};
    Filter().paramInfo(&untouched, 22);
    Filter().paramInfo(&untouched, -1);
    Filter().paramInfo(nullptr, 0);
    EXPECT_STREQ(untouched.name, "unchanged");
}

TEST(Frei0rFilter, BadHostInputIsClampedOrIgnored) {
    ASSERT_TRUE(Filter().ready);
    for (const auto& size : {std::pair<unsigned, unsigned>{0, 0}, {0, 48}, {64, 0}, {100000, 48}, {64, 4000000000u}})
        EXPECT_EQ(Filter().construct(size.first, size.second), nullptr) << size.first << "x" << size.second;

    Instance i(50, 30);  // not a multiple of 8
    EXPECT_DOUBLE_EQ(i.Number(kBlur), 0.25);  // Blur 3 of 0 to 12
    EXPECT_EQ(i.Text(kPalette), "Crowd Heat");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double value;
        double expected;
    } numbers[] = {{"in range", 0.5, 0.5}, {"NaN", nan, 0.5}, {"below", -3.0, 0.0}, {"above", 7.0, 1.0},
                   {"infinity", std::numeric_limits<double>::infinity(), 1.0}};
    for (const auto& n : numbers) {
        i.Set(kBlur, n.value);
        EXPECT_DOUBLE_EQ(i.Number(kBlur), n.expected) << n.what;
    }
    const struct {
        const char* given;
        const char* expected;
    } names[] = {{"Thermal", "Thermal"}, {"Lava", "Thermal"}, {"", "Thermal"}, {nullptr, "Thermal"}, {"night", "Night"}};
    for (const auto& n : names) {
        i.Set(kPalette, n.given);
        EXPECT_EQ(i.Text(kPalette), n.expected) << (n.given ? n.given : "(null)");
    }
    Filter().set(i.Handle(), nullptr, kBlur);
    i.Set(-1, 0.5);
    i.Set(22, 0.5);
    i.Set(22, "Thermal");
    double untouched = 42;
    Filter().get(i.Handle(), &untouched, 99);
    EXPECT_EQ(untouched, 42);
    Filter().set(nullptr, &untouched, 0);
    Filter().update(nullptr, 0.0, nullptr, nullptr);
    Filter().update(i.Handle(), 0.0, nullptr, nullptr);
    const std::vector<uint8_t> frame = i.Frame(0, nan);
    EXPECT_EQ(frame.size(), 50u * 30u * 4u);
}

TEST(Frei0rFilter, MillisecondsAndSecondsGiveTheSameFrames) {
    ASSERT_TRUE(Filter().ready);
    Instance seconds, milliseconds;
    SetHistoryLook(seconds);
    SetHistoryLook(milliseconds);
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(seconds.Frame(n, n / 25.0), milliseconds.Frame(n, n * 40.0)) << "frame " << n;
}

// After a seek the next frame is the one a fresh instance makes there: no trail, lag or
// debris from the other place in the clip.
TEST(Frei0rFilter, ASeekStartsTheHistoriesAfresh) {
    ASSERT_TRUE(Filter().ready);
    const struct {
        const char* what;
        int frame;
        double seconds;
    } seeks[] = {{"back to the start", 0, 0.0}, {"ahead by ten seconds", 12, 10.0}};
    for (const auto& seek : seeks) {
        Instance played, fresh;
        SetHistoryLook(played);
        SetHistoryLook(fresh);
        std::vector<uint8_t> last;
        for (int n = 0; n < 8; ++n) last = played.Frame(n, n / 25.0);
        const std::vector<uint8_t> afterSeek = played.Frame(seek.frame, seek.seconds);
        EXPECT_NE(afterSeek, last) << seek.what;
        EXPECT_EQ(afterSeek, fresh.Frame(seek.frame, seek.seconds)) << seek.what;
    }
}

// An editor paused on a frame draws it again at the same time: the same picture every time,
// and a control changed there shows with the histories that frame had.
TEST(Frei0rFilter, ARedrawNeverAdvancesTheHistories) {
    ASSERT_TRUE(Filter().ready);
    Instance paused, night;
    SetHistoryLook(paused);
    SetHistoryLook(night);
    night.Set(kPalette, "Night");
    std::vector<uint8_t> first, withNight;
    for (int n = 0; n <= 4; ++n) {
        first = paused.Frame(n, n / 25.0);
        withNight = night.Frame(n, n / 25.0);
    }
    for (int redraw = 0; redraw < 4; ++redraw) EXPECT_EQ(paused.Frame(4, 4 / 25.0), first) << "redraw " << redraw;
    paused.Set(kPalette, "Night");
    EXPECT_EQ(paused.Frame(4, 4 / 25.0), withNight);
    EXPECT_EQ(paused.Frame(5, 5 / 25.0), night.Frame(5, 5 / 25.0)) << "playing on from the pause";
}

// The pixels of `out` that differ from the sample frame `frame` it was drawn from (the default
// look changes about a sixth of the sample; passing through changes none).
int ChangedPixels(const std::vector<uint8_t>& out, int frame, int width = kWidth, int height = kHeight) {
    const qvhost::Image in = qvtesthost::MakeAnimatedSample(width, height, frame, 25.0);
    int changed = 0;
    for (size_t p = 0; p + 3 < out.size() && p + 3 < in.rgba.size(); p += 4)
        changed += std::memcmp(&out[p], &in.rgba[p], 4) != 0;
    return changed;
}

// MLT reads a filter's description through an instance of its own and then calls f0r_deinit
// (an editor's effect list does, while the timeline's instances draw). The survivor must go
// on drawing and answering, whichever comes first, its neighbour's end or the f0r_deinit.
TEST(Frei0rFilter, AnotherPartsDeinitLeavesTheSurvivorDrawing) {
    ASSERT_TRUE(Filter().ready);
    for (const bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroyed, then f0r_deinit" : "f0r_deinit, then destroyed");
        ASSERT_EQ(Filter().init(), 1);  // the other part's own
        Instance survivor;
        survivor.Set(kPalette, "Night");
        EXPECT_GT(ChangedPixels(survivor.Frame(0, 0.0), 0), kWidth * kHeight / 8) << "before";
        f0r_instance_t neighbour = Filter().construct(kWidth, kHeight);
        ASSERT_NE(neighbour, nullptr);
        if (destroyFirst) Filter().destruct(neighbour);
        Filter().deinit();
        if (!destroyFirst) Filter().destruct(neighbour);
        EXPECT_GT(ChangedPixels(survivor.Frame(1, 0.04), 1), kWidth * kHeight / 8) << "after";
        EXPECT_EQ(survivor.Text(kPalette), "Night");
        EXPECT_DOUBLE_EQ(survivor.Number(kBlur), 0.25);
        f0r_plugin_info_t info{};
        Filter().pluginInfo(&info);
        EXPECT_EQ(info.num_params, 22);
    }
}

// The last f0r_deinit while an instance still lives (a host that ends its plug-ins before its
// filters): the instance draws on, and the filter opens again afterwards.
TEST(Frei0rFilter, AnInstanceOutlivesTheLastDeinit) {
    ASSERT_TRUE(Filter().ready);
    {
        Instance late;
        Filter().deinit();  // the test's own f0r_init: none is left
        EXPECT_GT(ChangedPixels(late.Frame(0, 0.0), 0), kWidth * kHeight / 8);
        EXPECT_DOUBLE_EQ(late.Number(kBlur), 0.25);
    }
    ASSERT_EQ(Filter().init(), 1);  // the test's again, for the cases after this one
    Instance again;
    EXPECT_GT(ChangedPixels(again.Frame(0, 0.0), 0), kWidth * kHeight / 8);
}

// The effect follows the host's time through a switch inside the process: nothing is put in
// the environment the host reads and its children inherit.
TEST(Frei0rFilter, LeavesTheEnvironmentAlone) {
    ASSERT_TRUE(Filter().ready);
    EXPECT_EQ(std::getenv("FX_DEMO_CLOCK"), nullptr);
    Instance a, b;
    EXPECT_EQ(a.Frame(3, 0.12), b.Frame(3, 0.12)) << "the frame clock follows the host time";
}

// Paused on frame 10 of a look with histories and a keyframed control (Blur from 0 to 0.5, set
// every frame as MLT sets keyframes), the Palette changed there: the redraw equals frame 10 of
// playing with that Palette and the same keyframes, each frame with its own Blur.
TEST(Frei0rFilter, ARedrawWithKeyframesEqualsPlayingWithTheNewControl) {
    ASSERT_TRUE(Filter().ready);
    Instance paused, night;
    SetHistoryLook(paused);
    SetHistoryLook(night);
    night.Set(kPalette, "Night");
    constexpr int kPause = 10;
    std::vector<uint8_t> withNight;
    for (int n = 0; n <= kPause; ++n) {
        const double blur = 0.05 * n;
        paused.Set(kBlur, blur);
        night.Set(kBlur, blur);
        paused.Frame(n, n / 25.0);
        withNight = night.Frame(n, n / 25.0);
    }
    paused.Set(kPalette, "Night");
    const std::vector<uint8_t> redrawn = paused.Frame(kPause, kPause / 25.0);
    int differing = 0;
    for (size_t p = 0; p < redrawn.size(); p += 4) differing += std::memcmp(&redrawn[p], &withNight[p], 4) != 0;
    EXPECT_EQ(differing, 0) << "pixels of " << kWidth * kHeight;
}

// MLT's slices call one instance from several threads at once: the calls wait for each other,
// and every frame is drawn (none passed through).
TEST(Frei0rFilter, OneInstanceFromTwoThreadsAtOnceDrawsEveryFrame) {
    ASSERT_TRUE(Filter().ready);
    Instance shared;
    int passedThrough[2] = {0, 0};
    auto run = [&](int t) {
        for (int n = 0; n < 4; ++n) {
            const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, n + 10 * t, 25.0);
            std::vector<uint8_t> out(in.rgba.size());
            Filter().update(shared.Handle(), n / 25.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                            reinterpret_cast<uint32_t*>(out.data()));
            double blur = 0.1 * n;
            Filter().set(shared.Handle(), &blur, kBlur);
            passedThrough[t] += out == in.rgba;
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_EQ(passedThrough[0] + passedThrough[1], 0);
}

// Its context is current only inside its calls: afterwards the thread has again what it had
// before, none or the host's own context (an editor drawing with GL on the same thread).
TEST(Frei0rFilter, LeavesTheThreadsContextAsItFoundIt) {
    ASSERT_TRUE(Filter().ready);
    qvhost::HeadlessGL hostGl;
    std::string error;
    const qvhost::HeadlessGL::ContextId hostContext = hostGl.CreateContext(&error);
    ASSERT_GE(hostContext, 0) << error;
    for (const bool hostCurrent : {false, true}) {
        SCOPED_TRACE(hostCurrent ? "the host's context current" : "no context current");
        if (hostCurrent) {
            ASSERT_TRUE(hostGl.MakeCurrent(hostContext, &error)) << error;
        }
        void* const before = qvhost::CurrentContextKey();
        EXPECT_EQ(before, hostCurrent ? hostGl.NativeContext(hostContext) : nullptr);
        {
            Instance i;
            EXPECT_EQ(qvhost::CurrentContextKey(), before) << "after f0r_construct";
            i.Set(kPalette, "Thermal");
            EXPECT_EQ(qvhost::CurrentContextKey(), before) << "after f0r_set_param_value";
            i.Frame(0, 0.0);
            EXPECT_EQ(qvhost::CurrentContextKey(), before) << "after f0r_update";
        }
        EXPECT_EQ(qvhost::CurrentContextKey(), before) << "after f0r_destruct";
    }
    hostGl.ReleaseCurrent();
}

}  // namespace
