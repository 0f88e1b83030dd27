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

#include "tools/crosscheck/check_lines.h"
#include "host/egl_context.h"
#include "testhost/pam_io.h"
#include "tests/keyer/alpha_cross_cases.h"

using qvcrosscheck::Check;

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
    if (!qvcrosscheck::LoadPlugin(host, plugin, "qa-crosscheck")) return 1;
    std::string report;
    const bool identity = qvcrosscheck::CheckedIdentityReport(host, &report);
    std::ifstream in(windows + "/identity.txt", std::ios::binary);
    std::stringstream windowsReport;
    windowsReport << in.rdbuf();
    Check(identity && report == windowsReport.str(), "identity and parameter answers equal");
    for (const qvcrosscheck::CrossCheckCase& c : qvtest::AlphaCrossCheckCases()) {
        qvhost::Image linuxFrame, windowsFrame;
        qvcrosscheck::CheckCaseAgainstWindows(host, c, windows, &linuxFrame, &windowsFrame);
    }
    host.Unload();
    Check(host.Violations().empty(), "context-state contract after every call");
    if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    std::printf("qa-crosscheck: %d failure(s)\n", qvcrosscheck::CheckFailures());
    return qvcrosscheck::CheckFailures() == 0 ? 0 : 1;
}
