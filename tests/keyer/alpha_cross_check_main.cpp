// qa-crosscheck: the Linux half of Quor Alpha's Windows test. Runs Quor Alpha's cases
// (tests/keyer/alpha_cross_cases.h) on the Linux build and compares its identity answers and
// frames with what qa-winhost wrote under Wine: equal answers, frames within one 8-bit step, no
// context-state violation.
//
//   qa-crosscheck --plugin build/QuorAlpha.so --windows DIR
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/egl_context.h"
#include "testhost/pam_io.h"
#include "host/plugin_host.h"
#include "tests/keyer/alpha_cross_cases.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin, windows;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--plugin") plugin = argv[i + 1];
        else if (arg == "--windows") windows = argv[i + 1];
    }
    if (plugin.empty() || windows.empty()) {
        std::fprintf(stderr, "usage: qa-crosscheck --plugin QuorAlpha.so --windows DIR\n");
        return 2;
    }
    qvhost::HeadlessGL gl;
    std::string error;
    if (gl.CreateAndMakeCurrent(&error) < 0) {
        std::fprintf(stderr, "qa-crosscheck: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    qvhost::PluginHost host;
    if (!host.Load(plugin, &error)) {
        std::fprintf(stderr, "qa-crosscheck: %s\n", error.c_str());
        return 1;
    }
    std::string report;
    const bool identity = qvcrosscheck::IdentityReport(host, &report, &error);
    Check(identity, "identity and parameter queries" + (identity ? "" : ": " + error));
    std::ifstream in(windows + "/identity.txt", std::ios::binary);
    std::stringstream windowsReport;
    windowsReport << in.rdbuf();
    Check(identity && report == windowsReport.str(), "identity and parameter answers equal");
    for (const qvcrosscheck::CrossCheckCase& c : qvtest::AlphaCrossCheckCases()) {
        qvcrosscheck::CaseResult result;
        const bool ran = qvcrosscheck::RunCrossCheckCase(host, c, &result, &error);
        Check(ran, "case " + c.name + " on Linux" + (ran ? "" : ": " + error));
        qvhost::Image windowsFrame;
        const bool read = qvtesthost::ReadPam(windows + "/" + c.name + ".pam", &windowsFrame, &error);
        Check(read, "case " + c.name + ": Windows frame" + (read ? "" : ": " + error));
        if (!ran || !read) continue;
        size_t over = 0;
        const int worst = qvcrosscheck::CompareFrames(result.frame, windowsFrame, 1, &over);
        Check(worst >= 0 && over == 0, "case " + c.name + ": frames equal within one 8-bit step (largest difference " +
                                           std::to_string(worst) + ", " + std::to_string(over) + " beyond it)");
    }
    host.Unload();
    Check(host.Violations().empty(), "context-state contract after every call");
    if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    std::printf("qa-crosscheck: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
