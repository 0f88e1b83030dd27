// The pieces every cross-check host shares (qv-crosscheck, qv-winhost, qa-crosscheck,
// qa-winhost): one "ok  " or "FAIL" line per check with a count of the failures, the plug-in
// loaded with its identity report taken, and one case run on Windows (its frame written) or on
// Linux (its frame compared with the Windows one). Header-only, as the Windows hosts compile
// their sources directly.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "host/plugin_host.h"
#include "testhost/pam_io.h"
#include "tools/crosscheck/cross_check.h"

namespace qvcrosscheck {

// The failed checks of this process so far.
inline int& CheckFailures() {
    static int failures = 0;
    return failures;
}

inline void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++CheckFailures();
}

// Loads `plugin` into `host`; on failure says why on standard error as "<tool>: <reason>".
inline bool LoadPlugin(qvhost::PluginHost& host, const std::string& plugin, const char* tool) {
    std::string error;
    if (host.Load(plugin, &error)) return true;
    std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    return false;
}

// The identity report, checked as "identity and parameter queries".
inline bool CheckedIdentityReport(qvhost::PluginHost& host, std::string* report) {
    std::string error;
    const bool identity = IdentityReport(host, report, &error);
    Check(identity, "identity and parameter queries" + (identity ? "" : ": " + error));
    return identity;
}

// The Windows half of a case: runs it, checks that it leaves no GL object behind, and writes
// its frame to <out>/<name>.pam.
inline void CheckCaseWritten(qvhost::PluginHost& host, const CrossCheckCase& c, const std::string& out) {
    std::string error;
    CaseResult result;
    const bool ran = RunCrossCheckCase(host, c, &result, &error);
    Check(ran, "case " + c.name + (ran ? "" : ": " + error));
    Check(result.objectsLeft == 0,
          "case " + c.name + ": GL objects left after de-instantiate: " + std::to_string(result.objectsLeft));
    if (ran) {
        const std::string path = out + "/" + c.name + ".pam";
        Check(qvtesthost::WritePam(path, result.frame, &error), "wrote " + path);
    }
}

// The Linux half of a case: runs it and checks its frame against the Windows host's
// <windows>/<name>.pam, within one 8-bit step. False when either frame is missing; else both
// frames are given back.
inline bool CheckCaseAgainstWindows(qvhost::PluginHost& host, const CrossCheckCase& c, const std::string& windows,
                                    qvhost::Image* linuxFrame, qvhost::Image* windowsFrame) {
    std::string error;
    CaseResult result;
    const bool ran = RunCrossCheckCase(host, c, &result, &error);
    Check(ran, "case " + c.name + " on Linux" + (ran ? "" : ": " + error));
    const bool read = qvtesthost::ReadPam(windows + "/" + c.name + ".pam", windowsFrame, &error);
    Check(read, "case " + c.name + ": Windows frame" + (read ? "" : ": " + error));
    if (!ran || !read) return false;
    size_t over = 0;
    const int worst = CompareFrames(result.frame, *windowsFrame, 1, &over);
    Check(worst >= 0 && over == 0, "case " + c.name + ": frames equal within one 8-bit step (largest difference " +
                                       std::to_string(worst) + ", " + std::to_string(over) +
                                       " channel values beyond it)");
    *linuxFrame = std::move(result.frame);
    return true;
}

}  // namespace qvcrosscheck
