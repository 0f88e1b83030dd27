// qa-winhost: Quor Alpha's DLL driven by our Windows host code under a WGL context, as
// qv-winhost drives Quor Vantor's: the identity report and the frames of Quor Alpha's cases
// (tests/keyer/alpha_cross_cases.h) into a folder, the host's GL state checked after every call.
//
//   qa-winhost --plugin QuorAlpha.dll --out DIR
#include "platform/windows_api.h"

#include <cstdio>
#include <string>

#include "tools/crosscheck/check_lines.h"
#include "testhost/pam_io.h"
#include "host/wgl_context.h"
#include "tests/keyer/alpha_cross_cases.h"

using qvcrosscheck::Check;

int main(int argc, char** argv) {
    std::string plugin = "QuorAlpha.dll";
    std::string out = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--plugin") {
            plugin = argv[i + 1];
        } else if (arg == "--out") {
            out = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: qa-winhost [--plugin QuorAlpha.dll] [--out DIR]\n");
            return 2;
        }
    }
    qvhost::WglContext gl;
    std::string error;
    if (!gl.Create(&error) || !gl.MakeCurrent(&error)) {
        std::fprintf(stderr, "qa-winhost: no OpenGL 4.1 core context: %s\n", error.c_str());
        return 1;
    }
    qvhost::PluginHost host;
    if (!qvcrosscheck::LoadPlugin(host, plugin, "qa-winhost")) return 1;
    std::string report;
    const bool identity = qvcrosscheck::CheckedIdentityReport(host, &report);
    if (identity) {
        FILE* f = std::fopen((out + "/identity.txt").c_str(), "wb");
        const bool written = f && std::fwrite(report.data(), 1, report.size(), f) == report.size();
        Check(f && std::fclose(f) == 0 && written, "wrote " + out + "/identity.txt");
    }
    for (const qvcrosscheck::CrossCheckCase& c : qvtest::AlphaCrossCheckCases()) {
        qvcrosscheck::CheckCaseWritten(host, c, out);
    }
    host.Unload();
    Check(host.Violations().empty(), "context-state contract after every call");
    if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    std::printf("qa-winhost: %d failure(s)\n", qvcrosscheck::CheckFailures());
    return qvcrosscheck::CheckFailures() == 0 ? 0 : 1;
}
