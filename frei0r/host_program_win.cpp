// Which program has loaded the filter, on Windows: told from the names of the DLLs in the
// process, as their Windows builds name them (MSYS2's with a "lib" in front): MLT's libmlt-7.dll
// (Shotcut, Kdenlive), GStreamer's gstreamer-1.0-0.dll, ffmpeg's avfilter-<major>.dll.
#include "frei0r/host_program.h"

#include <string>

#include "platform/windows_api.h"
// The K32 forms, which live in KERNEL32 itself: no psapi.dll import.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
#include <psapi.h>

namespace qvfrei0r {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// `name` in lower case, without a leading "lib".
HostProgram FromModuleName(std::string name) {
    if (StartsWith(name, "lib")) name.erase(0, 3);
    if (StartsWith(name, "mlt")) return HostProgram::Mlt;  // mlt-7.dll, mlt++-7.dll
    if (StartsWith(name, "gstreamer-1.0")) return HostProgram::Gstreamer;
    if (StartsWith(name, "avfilter")) return HostProgram::Ffmpeg;
    return HostProgram::Unknown;
}

}  // namespace

HostProgram DetectHostProgram() {
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) return HostProgram::Unknown;
    const DWORD count = bytes / sizeof modules[0] < 1024 ? bytes / sizeof modules[0] : 1024;
    HostLibraries found;
    for (DWORD i = 0; i < count; ++i) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(modules[i], path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) continue;
        std::string name(path, length);
        const size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const HostProgram program = FromModuleName(name);
        found.mlt |= program == HostProgram::Mlt;
        found.gstreamer |= program == HostProgram::Gstreamer;
        found.ffmpeg |= program == HostProgram::Ffmpeg;
    }
    return ProgramOf(found);
}

}  // namespace qvfrei0r
