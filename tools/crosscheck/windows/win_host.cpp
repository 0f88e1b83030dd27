// qv-winhost: our Windows test host. Makes a hidden window with an OpenGL 4.1 core context
// (WGL), loads the plug-in DLL with LoadLibrary and drives it exactly like the Linux host
// does (tools/crosscheck/cross_check.h), checking the host context-state contract after every call.
//
//   qv-winhost [--plugin QuorVantor.dll] [--out DIR]   identity report and the frames of
//                                                      every case into DIR (default .)
//   qv-winhost [--plugin QuorVantor.dll] --perf-log    FX_PERF on: waits (at most 30 s of
//                                                      frames) for a line in
//                                                      Documents\QuorFX\perf.log
//
// Writes DIR/identity.txt and DIR/<case>.pam for the Linux side to compare. Exits non-zero
// on any failed call, contract violation, GL object left behind by de-instantiate, or a
// wrong answer of the plug-in's OS layer (context identity, clocks).
#include "platform/windows_api.h"
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "tools/crosscheck/check_lines.h"
#include "tools/crosscheck/cross_check.h"
#include "host/gl_textures.h"
#include "testhost/pam_io.h"
#include "testhost/sample_picture.h"
#include "host/wgl_context.h"
#include "platform/os.h"

using qvcrosscheck::Check;

namespace {

// The plug-in's OS layer, compiled into this host from the same source: it must name the
// context we made current and give Windows clocks in the units it promises.
void CheckOsLayer(const qvhost::WglContext& gl) {
    Check(platform::CurrentGLContext() == gl.Handle() && gl.Handle() != nullptr,
          "context identity is wglGetCurrentContext()");
    const long long wallSeconds = platform::WallClockNanoseconds() / 1000000000LL;
    const long long now = static_cast<long long>(std::time(nullptr));
    Check(wallSeconds >= now - 5 && wallSeconds <= now + 5,
          "wall clock in Unix-epoch nanoseconds (" + std::to_string(wallSeconds) + " s vs time() " +
              std::to_string(now) + " s)");
    const int64_t m0 = platform::MonotonicNanoseconds();
    int64_t previous = m0;
    bool nonDecreasing = true;
    for (int i = 0; i < 1000; ++i) {
        const int64_t m = platform::MonotonicNanoseconds();
        nonDecreasing = nonDecreasing && m >= previous;
        previous = m;
    }
    Sleep(50);
    const int64_t slept = platform::MonotonicNanoseconds() - m0;
    Check(nonDecreasing, "monotonic clock never goes back");
    // Generous bounds: they only catch a wrong unit, not a slow machine.
    Check(slept >= 40000000LL && slept < 30000000000LL,
          "monotonic clock counts nanoseconds (a 50 ms sleep took " + std::to_string(slept / 1000000) + " ms)");
    platform::DebuggerOutput("qv-winhost: debugger output reached\n");
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

int RunCases(const std::string& plugin, const std::string& out) {
    qvhost::WglContext gl;
    std::string error;
    if (!gl.Create(&error) || !gl.MakeCurrent(&error)) {
        std::fprintf(stderr, "qv-winhost: no OpenGL 4.1 core context: %s\n", error.c_str());
        return 1;
    }
    std::printf("context: %s\n", gl.Describe().c_str());
    CheckOsLayer(gl);
    qvcrosscheck::UseDemoClock();

    qvhost::PluginHost host;
    if (!qvcrosscheck::LoadPlugin(host, plugin, "qv-winhost")) return 1;
    std::string report;
    const bool identity = qvcrosscheck::CheckedIdentityReport(host, &report);
    if (identity) Check(WriteText(out + "/identity.txt", report), "wrote " + out + "/identity.txt");

    for (const qvcrosscheck::CrossCheckCase& c : qvcrosscheck::CrossCheckCases()) {
        qvcrosscheck::CheckCaseWritten(host, c, out);
    }
    host.Unload();
    Check(host.Violations().empty(), "context-state contract after every call");
    if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    return 0;
}

std::wstring DocumentsFolder() {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path) != S_OK) return std::wstring();
    return path;
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The performance log: with FX_PERF set and Documents\QuorFX present, frames must lead to
// a line in perf.log there (the plug-in writes one every 5 s of rendering).
int RunPerfLog(const std::string& plugin) {
    const std::wstring documents = DocumentsFolder();
    Check(!documents.empty(), "Documents folder of this user");
    if (documents.empty()) return 1;
    const std::wstring folder = documents + L"\\QuorFX";
    const std::wstring log = folder + L"\\perf.log";
    CreateDirectoryW(folder.c_str(), nullptr);
    DeleteFileW(log.c_str());
    _putenv("FX_PERF=1");

    qvhost::WglContext gl;
    std::string error;
    if (!gl.Create(&error) || !gl.MakeCurrent(&error)) {
        std::fprintf(stderr, "qv-winhost: no OpenGL 4.1 core context: %s\n", error.c_str());
        return 1;
    }
    qvhost::PluginHost host;
    if (!qvcrosscheck::LoadPlugin(host, plugin, "qv-winhost")) return 1;
    {
        std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(64, 36, &error);
        Check(instance != nullptr, "instantiate" + (instance ? "" : ": " + error));
        if (!instance) return 1;
        qvhost::InputTexture input = qvhost::InputTexture::Create(qvtesthost::MakeSamplePicture(64, 36));
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(64, 36);
        const ULONGLONG deadline = GetTickCount64() + 30000;  // a bound on the wait, not a requirement
        int frames = 0;
        while (FileSize(log) <= 0 && GetTickCount64() < deadline && instance->ProcessFrame(input, target)) {
            ++frames;
            Sleep(10);
        }
        std::string line;
        if (FILE* f = _wfopen(log.c_str(), L"rb")) {
            char buffer[512] = {};
            if (std::fgets(buffer, sizeof buffer, f)) line = buffer;
            std::fclose(f);
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        Check(line.find("Quor Vantor") != std::string::npos && line.find(" fps ") != std::string::npos,
              "perf.log line after " + std::to_string(frames) + " frames: " + line);
    }
    host.Unload();
    Check(host.Violations().empty(), "context-state contract after every call");
    if (!host.Violations().empty()) std::printf("%s", host.ViolationReport().c_str());
    DeleteFileW(log.c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin = "QuorVantor.dll";
    std::string out = ".";
    bool perfLog = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc) {
            plugin = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--perf-log") {
            perfLog = true;
        } else {
            std::fprintf(stderr, "usage: qv-winhost [--plugin QuorVantor.dll] [--out DIR] [--perf-log]\n");
            return 2;
        }
    }
    const int status = perfLog ? RunPerfLog(plugin) : RunCases(plugin, out);
    std::printf("qv-winhost: %d failure(s)\n", qvcrosscheck::CheckFailures());
    std::fflush(stdout);
    return status != 0 || qvcrosscheck::CheckFailures() != 0 ? 1 : 0;
}
