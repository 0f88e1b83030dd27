#include "media/tool_arguments.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qvmedia {

InputKind SharedInputKind(const SharedArguments& a) {
    if (!a.inputPath.empty())
        return EndsWithPng(a.inputPath) && !IsSequencePattern(a.inputPath) ? InputKind::PngFile : InputKind::Clip;
    return a.sample == "still" ? InputKind::StillSample : InputKind::AnimatedSample;
}

bool NextArgument(int argc, char** argv, int* i, std::string* value, std::string* error) {
    if (*i + 1 >= argc) {
        *error = std::string(argv[*i]) + " needs a value";
        return false;
    }
    *value = argv[++*i];
    return true;
}

ArgumentResult ParseSharedArgument(int argc, char** argv, int* i, SharedArguments* a, std::string* error) {
    const std::string arg = argv[*i];
    auto bad = [&](const std::string& why) {
        *error = why;
        return ArgumentResult::Bad;
    };
    if (arg == "--help" || arg == "-h") {
        a->help = true;
        return ArgumentResult::Taken;
    }
    if (arg == "--flicker-alpha") {
        a->sampleOptions.flickerAlpha = true;
        return ArgumentResult::Taken;
    }
    static const char* const kWithValue[] = {"--plugin", "--input", "--sample", "--size", "--frames",
                                             "--fps",    "--bpm",   "--param",  "--ffmpeg"};
    bool known = false;
    for (const char* name : kWithValue) known = known || arg == name;
    if (!known) return ArgumentResult::NotShared;
    std::string v;
    if (!NextArgument(argc, argv, i, &v, error)) return ArgumentResult::Bad;
    if (arg == "--plugin") {
        a->plugin = v;
    } else if (arg == "--input") {
        a->inputPath = v;
    } else if (arg == "--sample") {
        if (v != "animated" && v != "still") return bad("bad --sample \"" + v + "\" (animated or still)");
        a->sample = v;
    } else if (arg == "--size") {
        if (!ParseSize(v, &a->width, &a->height)) return bad("bad --size \"" + v + "\" (expected WxH)");
    } else if (arg == "--frames") {
        if (!ParseCount(v, 1, 100000000, &a->frames)) return bad("--frames must be a whole number of at least 1");
    } else if (arg == "--fps") {
        if (!ParseFrameRate(v, &a->rate)) return bad("--fps must be positive (25, 29.97 or 30000/1001)");
        a->rateGiven = true;
    } else if (arg == "--bpm") {
        char* end = nullptr;
        a->bpm = std::strtof(v.c_str(), &end);
        if (v.empty() || *end != '\0' || !std::isfinite(a->bpm) || a->bpm <= 0) return bad("--bpm must be a positive number");
    } else if (arg == "--param") {
        ParamSetting setting;
        if (!ParseParamSetting(v, &setting, error)) return ArgumentResult::Bad;
        a->params.push_back(setting);
    } else {
        a->ffmpeg = v;
    }
    return ArgumentResult::Taken;
}

bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

bool ParseSize(const std::string& text, int* w, int* h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    *w = a;
    *h = b;
    return true;
}

bool ParseCount(const std::string& text, long low, long high, long* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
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
        for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
            if (fs::exists(dir / "QuorVantor.so")) return (dir / "QuorVantor.so").string();
        }
    }
    return builtPath ? builtPath : "QuorVantor.so";
}

}  // namespace qvmedia
