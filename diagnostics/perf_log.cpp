// The performance sampler that brackets every render call.
#include "diagnostics/perf_log.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ffgl_registration.h"
#include "platform/os.h"
#include "platform/os_files.h"

namespace {

constexpr double kCheckPeriod = 3.0;   // seconds between looks at the switch
constexpr double kWritePeriod = 5.0;   // seconds per log line
constexpr double kScanAheadLimit = 10.0;  // a scan due further ahead than this is redone

// The switch, shared by all instances for up to one check period, and so by render threads:
// read and changed under its lock, which an instance takes once per check period, not per frame.
struct PerfSwitch {
    std::mutex mutex;
    bool enabled = false;
    std::string chosenFolder;  // empty: the current directory
    double nextScanTime = 0.0;
};

PerfSwitch& Switch() {
    static PerfSwitch state;
    return state;
}

double NowSeconds() {
    return static_cast<double>(platform::MonotonicNanoseconds()) / 1e9;
}

// Environment and file system, at most once per check period per process.
void Scan(PerfSwitch& state, double now) {
    state.nextScanTime = now + kCheckPeriod;
    state.enabled = platform::EnvironmentValue("FX_PERF") != nullptr;
    state.chosenFolder.clear();
    for (const std::string& folder : PerfFolderCandidates()) {
        if (platform::PathExists(folder + "perf_on")) {
            state.enabled = true;
            state.chosenFolder = folder;
            break;
        }
    }
}

void StartWindow(PerfSampler& s, double now) {
    s.nextWriteTime = now + kWritePeriod;
    s.windowStart = now;
    s.frames = 0;
    s.gpuSamples = 0;
    s.cpuSum = s.cpuMax = 0.0;
    s.gpuSum = s.gpuMax = 0.0;
}

// Applies the shared switch to this instance; false when it is (now) inactive.
bool Check(PerfSampler& s, double now) {
    s.nextCheckTime = now + kCheckPeriod;
    PerfSwitch& state = Switch();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (now >= state.nextScanTime || state.nextScanTime - now > kScanAheadLimit)
        Scan(state, now);
    if (!state.enabled) {
        s.folder.clear();
        s.active = false;
        return false;
    }
    if (state.chosenFolder.empty() && !PerfFolderCandidates().empty())
        state.chosenFolder = PerfFolderCandidates().front();
    s.folder = state.chosenFolder;
    if (!s.active) {
        StartWindow(s, now);
        s.active = true;
    }
    return true;
}

// Collects the GPU times of finished frames; never waits for the GPU.
void CollectGpuTimes(PerfSampler& s) {
    for (int slot = 0; slot < PerfSampler::kSlots; ++slot) {
        if (!s.pending[slot])
            continue;
        GLint available = 0;
        glGetQueryObjectiv(s.queries[2 * slot + 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available)
            continue;
        GLuint64 start = 0, end = 0;
        glGetQueryObjectui64v(s.queries[2 * slot], GL_QUERY_RESULT, &start);
        glGetQueryObjectui64v(s.queries[2 * slot + 1], GL_QUERY_RESULT, &end);
        s.pending[slot] = false;
        if (start < end) {
            const double ms = static_cast<double>(end - start) / 1e6;
            s.gpuSum += ms;
            s.gpuMax = std::max(s.gpuMax, ms);
            ++s.gpuSamples;
        }
    }
}

std::string PluginName() {
    char name[17] = {};  // the info record's 16 bytes need not be terminated
    if (const FFGLPluginRegistration* plugin = RegisteredPlugin())
        std::memcpy(name, plugin->info.PluginName, 16);
    return name;
}

}  // namespace

void PerfFrameBegin(PerfSampler& s) {
    const double now = NowSeconds();
    if (now < s.nextCheckTime) {
        if (!s.active)
            return;
    } else if (!Check(s, now)) {
        return;
    }
    s.frameStart = now;
    if (!s.queriesMade) {
        glGenQueries(2 * PerfSampler::kSlots, s.queries);
        s.queriesMade = true;
        std::fill(std::begin(s.pending), std::end(s.pending), false);
        s.currentSlot = 0;
    }
    CollectGpuTimes(s);
    if (!s.pending[s.currentSlot])
        glQueryCounter(s.queries[2 * s.currentSlot], GL_TIMESTAMP);
}

void PerfFrameEnd(PerfSampler& s, int viewportWidth, int viewportHeight, float renderScale) {
    if (!s.active)
        return;
    const double now = NowSeconds();
    if (!s.pending[s.currentSlot]) {
        glQueryCounter(s.queries[2 * s.currentSlot + 1], GL_TIMESTAMP);
        s.pending[s.currentSlot] = true;
        s.currentSlot = (s.currentSlot + 1) % PerfSampler::kSlots;
    }
    const double cpu = (now - s.frameStart) * 1000.0;
    ++s.frames;
    s.cpuSum += cpu;
    s.cpuMax = std::max(s.cpuMax, cpu);
    if (now < s.nextWriteTime)
        return;

    PerfLineValues line;
    line.localTime = platform::LocalTimeText();
    line.pluginName = PluginName();
    line.viewportWidth = viewportWidth;
    line.viewportHeight = viewportHeight;
    line.renderScale = renderScale;
    line.frames = s.frames;
    line.seconds = now - s.windowStart;
    line.gpuSum = s.gpuSum;
    line.gpuMax = s.gpuMax;
    line.gpuSamples = s.gpuSamples;
    line.cpuSum = s.cpuSum;
    line.cpuMax = s.cpuMax;
    // A folder that does not exist or a file that cannot be opened drops the line.
    platform::AppendToFile(s.folder + "perf.log", FormatPerfLine(line));
    StartWindow(s, now);
}

void PerfReleaseQueries(PerfSampler& s) {
    if (s.queriesMade)
        glDeleteQueries(2 * PerfSampler::kSlots, s.queries);
    std::fill(std::begin(s.queries), std::end(s.queries), 0u);
    std::fill(std::begin(s.pending), std::end(s.pending), false);
    s.queriesMade = false;
    s.currentSlot = 0;
}
