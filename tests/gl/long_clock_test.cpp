// The frame clock through plugMain, driven by the monotonic clock the test sets: after one hour,
// seven days and thirty days of running, `time` still moves by 1/60 s a frame (wrapped at 4096 s),
// deltaTime is 1/60 s in every frame and the grain phase differs in every frame, as at minute 1.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/gl/memory_plugin.h"

namespace {

using qvtest::MemoryPlugin;

int64_t g_now = 0;
int64_t DrivenClock() {
    return g_now;
}

class LongClock : public qvtest::MemoryPluginTest {};

TEST_F(LongClock, TimeDeltaTimeAndGrainStayFineForDays) {
    if (std::getenv("FX_DEMO_CLOCK"))
        GTEST_SKIP() << "the demo clock follows the host time instead";
    QvMemoryEffectConfig config;
    config.historyFrames = 0;
    config.pre = false;
    config.state = false;
    Load(MemoryPlugin::WithoutDelay, config);
    overrideClock_(DrivenClock);
    const int64_t origin = 5'000'000'000;
    g_now = origin;
    auto instance = Instantiate(240, 8);  // the clock starts here (a wide frame: a small analysis field)
    ASSERT_NE(instance, nullptr);
    for (const double start : {60.0, 3600.0, 7 * 86400.0, 30 * 86400.0}) {
        const std::string at = "after " + std::to_string(start) + " s";
        float lastTime = 0.0f;
        std::set<uint32_t> phases;
        int badSteps = 0, badDeltas = 0;
        const int frames = 120;
        for (int n = 0; n <= frames; ++n) {  // frame 0 jumps from the previous start
            g_now = origin + std::llround((start + n / 60.0) * 1e9);
            // Three frames at the same moment would disturb the steps: one value per frame.
            const Show show = n % 3 == 0 ? Show::Time : n % 3 == 1 ? Show::DeltaTime : Show::GrainPhase;
            const float value = qvtest::FloatFromBits(Value(Frame(*instance, 0.0, 0, show, 240, 8)));
            if (show == Show::Time) {
                if (n > 0) {
                    // Three frames since the last reading; wrapped at 4096 s.
                    const float step = std::fmod(value - lastTime + 4096.0f, 4096.0f);
                    badSteps += std::abs(step - 3.0f / 60.0f) > 1e-3f;
                }
                EXPECT_GE(value, 0.0f) << at;
                EXPECT_LT(value, 4096.0f) << at;
                lastTime = value;
            } else if (show == Show::DeltaTime) {  // the frame before jumped ahead to `start`
                badDeltas += std::abs(value - 1.0f / 60.0f) > 1e-6f;
            } else if (show == Show::GrainPhase) {
                phases.insert(qvtest::BitsOfFloat(value));
                EXPECT_GE(value, 0.0f);
                EXPECT_LT(value, 1.0f);
            }
        }
        EXPECT_EQ(badSteps, 0) << at << ": readings of time not 3/60 s apart";
        EXPECT_EQ(badDeltas, 0) << at << ": frames whose deltaTime is not 1/60 s";
        EXPECT_EQ(phases.size(), size_t(frames / 3)) << at << ": distinct grain phases";
    }
    instance->Deinstantiate();
}

}  // namespace
