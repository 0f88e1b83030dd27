// The text of one performance-log line.
#include <algorithm>
#include <cstdio>
#include <string>

#include "diagnostics/perf_log.h"

// Turns one window's sums into averages and formats them as a single line, measuring the text
// first so that no name or number is cut off.
std::string FormatPerfLine(const PerfLineValues& v) {
    static const char kFormat[] =
        "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n";
    // 300 frames in 5 s give 60 fps; the floor keeps a zero-length window from dividing by zero.
    const double fps = v.frames / std::max(v.seconds, 0.001);
    // With no GPU samples the average prints as -1.00, distinct from a measured time.
    const double gpuAverage = v.gpuSamples > 0 ? v.gpuSum / v.gpuSamples : -1.0;
    const double cpuAverage = v.cpuSum / std::max(1, v.frames);
    const double scalePercent = static_cast<double>(v.renderScale) * 100.0;
    const int length = std::snprintf(nullptr, 0, kFormat, v.localTime.c_str(), v.pluginName.c_str(),
                                     v.viewportWidth, v.viewportHeight, scalePercent, fps, gpuAverage, v.gpuMax,
                                     cpuAverage, v.cpuMax);
    if (length <= 0)
        return {};
    // One char more for the terminating zero snprintf writes; the resize below drops it again.
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&line[0], line.size(), kFormat, v.localTime.c_str(), v.pluginName.c_str(), v.viewportWidth,
                  v.viewportHeight, scalePercent, fps, gpuAverage, v.gpuMax, cpuAverage, v.cpuMax);
    line.resize(static_cast<size_t>(length));
    return line;
}
