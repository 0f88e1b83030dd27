/*
 * Measures the GPU time of each keyer stage with one elapsed-time query per stage. A frame runs
 * BeginFrame, then Begin for each stage, then EndFrame; starting a stage closes the one before it,
 * so the stages need no end call of their own. The results go into sums that all timers of the
 * process share under a mutex.
 */
#include "keyer/keyer_timing.h"

#include <cstdio>
#include <mutex>

#include "platform/os.h"

namespace keyer {
namespace {

const bool kTimingEnabled = platform::EnvironmentHas("FX_PASS_TIMES");
constexpr int kReportEvery = 30;

struct Sums {
    std::mutex mutex;
    double ms[kKeyerStageCount] = {};
    unsigned frames = 0;
};

Sums& TheSums() {
    static Sums sums;
    return sums;
}

}  // namespace

bool KeyerStageTimer::Enabled() {
    return kTimingEnabled;
}

void KeyerStageTimer::BeginFrame() {
    measuring_ = false;
    if (!kTimingEnabled)
        return;
    if (names_[0] == 0)
        glGenQueries(kKeyerStageCount, names_);
    // A nonzero current query means an elapsed-time query is already running in this context;
    // beginning a second one would be a GL error, so this frame goes unmeasured.
    GLint running = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
    measuring_ = running == 0 && names_[0] != 0;
    open_ = -1;
    for (bool& used : used_)
        used = false;
}

void KeyerStageTimer::Begin(KeyerStage stage) {
    if (!measuring_)
        return;
    if (open_ >= 0)
        glEndQuery(GL_TIME_ELAPSED);
    glBeginQuery(GL_TIME_ELAPSED, names_[stage]);
    used_[stage] = true;
    open_ = stage;
}

void KeyerStageTimer::EndFrame() {
    if (!kTimingEnabled)
        return;
    double measured[kKeyerStageCount] = {};
    if (measuring_) {
        if (open_ >= 0)
            glEndQuery(GL_TIME_ELAPSED);
        open_ = -1;
        for (int k = 0; k < kKeyerStageCount; ++k) {
            // A frame that ends early, for instance when the network stage fails, leaves later
            // stages without a query result to ask for; they count as zero.
            if (!used_[k])
                continue;
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(names_[k], GL_QUERY_RESULT, &nanoseconds);
            measured[k] = static_cast<double>(nanoseconds) / 1e6;
        }
        measuring_ = false;
    }
    Sums& sums = TheSums();
    std::lock_guard<std::mutex> lock(sums.mutex);
    for (int k = 0; k < kKeyerStageCount; ++k)
        sums.ms[k] += measured[k];
    if (++sums.frames % kReportEvery != 0)
        return;
    const double* s = sums.ms;
    std::fprintf(stderr, "keyer passes ms: network %.3f merge %.3f box %.3f edges %.3f output %.3f\n",
                 s[0] / kReportEvery, s[1] / kReportEvery, s[2] / kReportEvery, s[3] / kReportEvery,
                 s[4] / kReportEvery);
    // Clearing the sums makes each report an average of its own 30 frames rather than of the whole
    // run.
    for (double& sum : sums.ms)
        sum = 0.0;
}

void KeyerStageTimer::Release() {
    if (names_[0] != 0)
        glDeleteQueries(kKeyerStageCount, names_);
    for (GLuint& name : names_)
        name = 0;
    measuring_ = false;
    open_ = -1;
}

}  // namespace keyer
