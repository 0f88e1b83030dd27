// qv-crosscheck: the Linux half of the Windows test. Runs the same queries and cases as
// qv-winhost (tools/crosscheck/cross_check.h) with the Linux build of the plug-in on a headless context
// and compares with what qv-winhost wrote under Wine: the identity report must be equal
// line for line and every frame equal within one 8-bit step per channel.
//
//   qv-crosscheck --windows DIR [--plugin build/QuorVantor.so] [--png DIR]
//
// --png writes both builds' frames as PNG files (<case>-linux.png, <case>-windows.png) to
// look at. Exits non-zero on any difference, failed call or contract violation.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/crosscheck/check_lines.h"
#include "tools/crosscheck/cross_check.h"
#include "host/egl_context.h"
#include "testhost/pam_io.h"
#include "testhost/png_io.h"

using qvcrosscheck::Check;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every line that differs, with both versions.
void CompareReports(const std::string& linux, const std::string& windows) {
    const std::vector<std::string> a = Lines(linux), b = Lines(windows);
    bool same = a.size() == b.size();
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string la = i < a.size() ? a[i] : "(none)";
        const std::string lb = i < b.size() ? b[i] : "(none)";
        if (la == lb) continue;
        same = false;
        std::printf("  line %zu\n    linux:   %s\n    windows: %s\n", i + 1, la.c_str(), lb.c_str());
    }
    Check(same, "identity and parameter answers equal (" + std::to_string(a.size()) + " lines)");
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin;
    std::string windows;
    std::string png;
#ifdef QV_DEFAULT_PLUGIN_PATH
    plugin = QV_DEFAULT_PLUGIN_PATH;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc) {
            plugin = argv[++i];
        } else if (arg == "--windows" && i + 1 < argc) {
            windows = argv[++i];
        } else if (arg == "--png" && i + 1 < argc) {
            png = argv[++i];
        } else {
            windows.clear();
            break;
        }
    }
    if (windows.empty() || plugin.empty()) {
        std::fprintf(stderr, "usage: qv-crosscheck --windows DIR [--plugin QuorVantor.so] [--png DIR]\n");
        return 2;
    }

    qvhost::HeadlessGL gl;
    std::string error;
    if (gl.CreateAndMakeCurrent(&error) < 0) {
        std::fprintf(stderr, "qv-crosscheck: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    qvcrosscheck::UseDemoClock();
    {
        qvhost::PluginHost host;
        if (!qvcrosscheck::LoadPlugin(host, plugin, "qv-crosscheck")) return 1;
        std::string report;
        const bool identity = qvcrosscheck::CheckedIdentityReport(host, &report);
        std::ifstream in(windows + "/identity.txt", std::ios::binary);
        std::stringstream windowsReport;
        windowsReport << in.rdbuf();
        Check(in.good() || in.eof(), "read " + windows + "/identity.txt");
        if (identity) CompareReports(report, windowsReport.str());

        for (const qvcrosscheck::CrossCheckCase& c : qvcrosscheck::CrossCheckCases()) {
            qvhost::Image linuxFrame, windowsFrame;
            if (!qvcrosscheck::CheckCaseAgainstWindows(host, c, windows, &linuxFrame, &windowsFrame)) continue;
            if (!png.empty()) {
                qvtesthost::WritePng(png + "/" + c.name + "-linux.png", linuxFrame, &error);
                qvtesthost::WritePng(png + "/" + c.name + "-windows.png", windowsFrame, &error);
            }
        }
        host.Unload();
        Check(host.Violations().empty(), "context-state contract after every call");
        if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    }
    std::printf("qv-crosscheck: %d failure(s)\n", qvcrosscheck::CheckFailures());
    return qvcrosscheck::CheckFailures() == 0 ? 0 : 1;
}
