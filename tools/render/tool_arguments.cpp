/*
 * Small parsers for command-line values, plus the search for the default plug-in. The parsers
 * write their results only on success, so a caller's defaults survive bad input.
 */
#include "tools/render/tool_arguments.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qvhost {

bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

bool ParseSize(const std::string& text, int* w, int* h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    // Exactly three conversions must succeed: "640x360" gives three, "640x" two, and "640x360p"
    // four because `extra` catches the tail.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    *w = a;
    *h = b;
    return true;
}

bool ParseCount(const std::string& text, long low, long high, long* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // `end` must reach the terminator, so "12a" fails. A number too big for long comes back
    // clamped to the limit of long and fails any narrower range.
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

std::string DefaultPluginPath() {
    namespace fs = std::filesystem;
#ifdef QV_DEFAULT_PLUGIN_PATH
    const char* builtPath = QV_DEFAULT_PLUGIN_PATH;
#else
    const char* builtPath = nullptr;
#endif
    if (builtPath && fs::exists(builtPath)) return builtPath;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /a/bin/tool this tries /a/bin, then /a.
        for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
            if (fs::exists(dir / "QuorVantor.so")) return (dir / "QuorVantor.so").string();
        }
    }
    return builtPath ? builtPath : "QuorVantor.so";
}

}  // namespace qvhost
