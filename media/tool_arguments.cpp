/*
 * Turns command-line options into a SharedArguments and finds the default plug-in files on disk.
 * ParseSharedArgument handles the option at *i and leaves *i on the last argument it used, so the
 * calling loop can step on as usual; the small parsers below it check the values.
 * ResolveKeyArguments has to wait until all options are read, because --key may come after
 * --key-param.
 */
#include "media/tool_arguments.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qvmedia {

InputKind SharedInputKind(const SharedArguments& a) {
    // An input path wins over --sample. A PNG name that is a sequence pattern stands for many
    // pictures, so it counts as a clip.
    if (!a.inputPath.empty())
        return EndsWithPng(a.inputPath) && !IsSequencePattern(a.inputPath) ? InputKind::PngFile : InputKind::Clip;
    return a.sample == "still" ? InputKind::StillSample : InputKind::AnimatedSample;
}

bool NextArgument(int argc, char** argv, int* i, std::string* value, std::string* error) {
    // The next argument is taken whatever it looks like: in "--bpm --key" the value is "--key",
    // which then fails as a number.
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
    if (arg == "--flicker-alpha" || arg == "--key" || arg == "--over-input") {
        (arg == "--key" ? a->key : arg == "--over-input" ? a->overInput : a->sampleOptions.flickerAlpha) = true;
        return ArgumentResult::Taken;
    }
    static const char* const kWithValue[] = {"--plugin", "--input",  "--sample",     "--size",     "--frames", "--fps",
                                             "--bpm",    "--param",  "--key-plugin", "--key-param", "--ffmpeg"};
    bool known = false;
    for (const char* name : kWithValue) known = known || arg == name;
    // Returns before NextArgument, so *i has not moved and the tool can still read the option as
    // its own.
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
        // strtof stops at the first character it cannot use, so "120x" leaves end on the x. Empty
        // text leaves end on the terminator and needs its own test; isfinite refuses "inf" and
        // "nan".
        if (v.empty() || *end != '\0' || !std::isfinite(a->bpm) || a->bpm <= 0) return bad("--bpm must be a positive number");
    } else if (arg == "--param" || arg == "--key-param") {
        ParamSetting setting;
        if (!ParseParamSetting(v, &setting, error)) {
            // Replaces the parser's message so that it names the option the user typed; for
            // --param the parser's own message stands.
            if (arg == "--key-param") *error = "bad --key-param \"" + v + "\" (expected Name=value or Name=from:to)";
            return ArgumentResult::Bad;
        }
        (arg == "--param" ? a->params : a->keyParams).push_back(setting);
    } else if (arg == "--key-plugin") {
        a->key = true;
        a->keyPlugin = v;
    } else {
        // Only --ffmpeg is left here. A name added to kWithValue without a branch of its own would
        // end up in this one.
        a->ffmpeg = v;
    }
    return ArgumentResult::Taken;
}

bool ResolveKeyArguments(SharedArguments* a, std::string* error) {
    // --key-plugin sets key as well, so it also allows --key-param.
    if (!a->key && !a->keyParams.empty()) {
        *error = "--key-param sets the keyer's controls: it goes with --key";
        return false;
    }
    if (a->key && a->keyPlugin.empty()) a->keyPlugin = DefaultKeyerPath();
    return true;
}

bool EndsWithPng(const std::string& path) {
    // Without this, size() - 4 would wrap round for shorter names and substr would throw.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

bool ParseSize(const std::string& text, int* w, int* h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    // The fourth field catches trailing text: "640x360" fills three fields and passes, "640x360p"
    // fills four and "640" only one, so both are refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    *w = a;
    *h = b;
    return true;
}

bool ParseCount(const std::string& text, long low, long high, long* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol returns the largest or smallest long on overflow, so a huge number fails the range
    // test as long as the bounds lie inside those limits.
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

namespace {

// `builtPath` when it exists, else `file` next to the executable or one directory up, else
// the built path, else `file` next to the executable (`file` alone when that is unknown).
std::string FindBesideTool(const char* builtPath, const char* file) {
    namespace fs = std::filesystem;
    if (builtPath && fs::exists(builtPath)) return builtPath;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a tool at /opt/qv/bin/tool this looks in /opt/qv/bin, then in /opt/qv.
        for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
            if (fs::exists(dir / file)) return (dir / file).string();
        }
    }
    if (builtPath) return builtPath;
    return ec ? file : (exe.parent_path() / file).string();
}

}  // namespace

std::string DefaultPluginPath() {
#ifdef QV_DEFAULT_PLUGIN_PATH
    const char* builtPath = QV_DEFAULT_PLUGIN_PATH;
#else
    const char* builtPath = nullptr;
#endif
    // The search can return a path where no file exists, which is why the result is tested again
    // before it is used.
    const std::string found = FindBesideTool(builtPath, "QuorVantor.so");
    // As before: without a built plug-in the name alone, for the loader's own search.
    return builtPath || std::filesystem::exists(found) ? found : "QuorVantor.so";
}

std::string DefaultKeyerPath() {
#ifdef QV_DEFAULT_KEYER_PATH
    const char* builtPath = QV_DEFAULT_KEYER_PATH;
#else
    const char* builtPath = nullptr;
#endif
    return FindBesideTool(builtPath, "QuorAlpha.so");
}

}  // namespace qvmedia
