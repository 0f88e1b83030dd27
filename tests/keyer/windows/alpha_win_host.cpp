// qa-winhost: Quor Alpha's DLL driven by our Windows host code under a WGL context, as
// qv-winhost drives Quor Vantor's: the identity report and the frames of Quor Alpha's cases
// (tests/keyer/alpha_cross_cases.h) into a folder, the host's GL state checked after every call.
//
//   qa-winhost --plugin QuorAlpha.dll --out DIR
#include "platform/windows_api.h"

#include <cstdio>
#include <string>

#include "testhost/pam_io.h"
#include "host/plugin_host.h"
#include "host/wgl_context.h"
#include "tests/keyer/alpha_cross_cases.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

}  // namespace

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
    if (!host.Load(plugin, &error)) {
        std::fprintf(stderr, "qa-winhost: %s\n", error.c_str());
        return 1;
    }
    std::string report;
    const bool identity = qvcrosscheck::IdentityReport(host, &report, &error);
    Check(identity, "identity and parameter queries" + (identity ? "" : ": " + error));
    if (identity) {
        FILE* f = std::fopen((out + "/identity.txt").c_str(), "wb");
        const bool written = f && std::fwrite(report.data(), 1, report.size(), f) == report.size();
        Check(f && std::fclose(f) == 0 && written, "wrote " + out + "/identity.txt");
    }
    for (const qvcrosscheck::CrossCheckCase& c : qvtest::AlphaCrossCheckCases()) {
        qvcrosscheck::CaseResult result;
        const bool ran = qvcrosscheck::RunCrossCheckCase(host, c, &result, &error);
        Check(ran, "case " + c.name + (ran ? "" : ": " + error));
        Check(result.objectsLeft == 0,
              "case " + c.name + ": GL objects left after de-instantiate: " + std::to_string(result.objectsLeft));
        if (ran)
            Check(qvtesthost::WritePam(out + "/" + c.name + ".pam", result.frame, &error), "wrote " + c.name + ".pam");
    }
    host.Unload();
    Check(host.Violations().empty(), "context-state contract after every call");
    if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    std::printf("qa-winhost: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
