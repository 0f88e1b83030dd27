/*
 * Holds the usage text and turns the command line into a LiveOptions. Each argument goes first to
 * the shared parser, and what that leaves is matched here. Whatever depends on several options
 * together waits until the loop is over, so the options may come in any order: first the conflicts
 * are refused, then the defaults are filled in, and last the camera is written over the input
 * fields. That order matters, because the conflict check reads the same input path that the
 * camera's device later fills.
 */
#include "tools/live/live_options.h"

#include <ctime>

#include "media/tool_arguments.h"

namespace qvlive {
namespace {

// Used by the parser and printed in the usage text, so the two agree.
constexpr const char* kDefaultCamera = "/dev/video0";

// A take recorded without a name: Matroska, named by the time, in the working directory.
std::string TakeName() {
    const std::time_t now = std::time(nullptr);
    char name[64];
    // Local time, to the second. With a four-digit year the name has 27 characters, well inside
    // the buffer.
    std::strftime(name, sizeof name, "qv-live-%Y%m%d-%H%M%S.mkv", std::localtime(&now));
    return name;
}

}  // namespace

void PrintLiveUsage(FILE* out) {
    // The text is a printf format: a percent sign meant for the reader is doubled, so %%04d prints
    // as %04d, and the single %s takes the default camera. A new line of help with a bare percent
    // sign would read an argument that is not there.
    std::fprintf(out,
        "usage: qv-live [input] [--size WxH] [--param Name=value]... [--fps F] [--frames N]\n"
        "               [--snapshot FILE] [--screenshot FILE] [--record [FILE]] [--plugin path/QuorVantor.so]\n"
        "               [--key [--key-plugin path/QuorAlpha.so] [--key-param Name=value]...] [--over-input]\n"
        "input (default: the animated sample):\n"
        "  --sample animated|still  the built-in keyed performer, walking then still, or standing\n"
        "  --flicker-alpha          the animated sample with a flickering key at its edge\n"
        "  --input FILE             a PNG, a video file or an image sequence (frames/img_%%04d.png),\n"
        "                           read through ffmpeg and played in a loop\n"
        "  --camera [DEVICE]        a camera through ffmpeg's v4l2 input (default %s)\n"
        "  --camera-format FMT      another ffmpeg input format for --camera, e.g. lavfi with\n"
        "                           --camera testsrc=size=320x180:rate=30\n"
        "view and controls:\n"
        "  --size WxH      the plug-in's viewport (output size); default the input size, 640x360\n"
        "                  for the samples\n"
        "  --window WxH    the window's size, default 1100x540 (the panel takes 330 pixels)\n"
        "  --background checker|black   what shows through transparent output (default checker)\n"
        "  --param         Name=value: a number or an option's element name (Palette=Thermal);\n"
        "                  Name=a:b ramps from a to b over --frames N\n"
        "  --panel-param   Name=value: the same, set through the panel as a slider or list would\n"
        "keyer (a first plug-in on the layer, as a host chains two effects):\n"
        "  --key           Quor Alpha runs before the effect on the same picture; the output keeps its\n"
        "                  key in alpha; its controls show above the effect's (the keyer built in this\n"
        "                  tree, else QuorAlpha.so beside qv-live)\n"
        "  --key-plugin P  another keyer (or any FFGL effect) as the first plug-in; implies --key\n"
        "  --key-param     Name=value or Name=a:b: the keyer's controls, as --param sets the effect's\n"
        "  --over-input    the result over the untouched input picture, as a host's layer over the\n"
        "                  camera's layer\n"
        "more controls:\n"
        "  --bpm B         tempo for the beat info (bar phase), default 120\n"
        "  --ffmpeg P      the ffmpeg program (default $QV_FFMPEG, else ffmpeg from PATH)\n"
        "timing, outputs, headless use:\n"
        "  --fps F         the host clock steps 1/F per frame and the plug-in's frame clock follows\n"
        "                  it, as in qv-render (default: real time; samples and stills at 30 fps)\n"
        "  --frames N      quit after N frames\n"
        "  --snapshot FILE the last frame's plug-in output as PNG (as qv-render --output writes it)\n"
        "  --screenshot FILE  the whole window, panel included, as PNG at the last frame\n"
        "  --record [FILE] what is shown, as a video through ffmpeg (.mkv/.mp4/.mov/.webm/.avi;\n"
        "                  default qv-live-DATE-TIME.mkv), written under its name as it goes;\n"
        "                  an earlier file of that name is kept and the take gets the first free\n"
        "                  NAME-2, NAME-3, ... (said on the terminal)\n"
        "  --overwrite     --record FILE replaces an earlier file of that name\n"
        "keys: space pause, s save the shown frame as PNG, f fullscreen, r reset the controls,\n"
        "      c try the input again after it stopped, k the keyer's check view on and off\n"
        "      (its list with a \"Check\" entry), q or Esc quit\n"
        "kept however the run ends (q, Esc, the close button, Ctrl-C, SIGTERM, SIGHUP, the display\n"
        "  lost, the input ending, a failure): the recording so far, finished, and the snapshot and\n"
        "  screenshot of the last frame; a second Ctrl-C while finishing ends at once. Even killed\n"
        "  with its ffmpeg, a .mkv/.mp4/.mov/.webm take plays up to about its last second.\n"
        "exit codes: 0 done, 1 failed or the display lost, 2 bad command line, 3 ffmpeg missing,\n"
        "            4 input unreadable (or stopped before --frames N), 5 output unwritable,\n"
        "            130 interrupted (Ctrl-C, SIGTERM, SIGHUP)\n",
        kDefaultCamera);
}

// Everything is gathered in a local copy and handed over at the very end, so *options is untouched
// when the parse fails and *error says why.
bool ParseLiveOptions(int argc, char** argv, LiveOptions* options, std::string* error) {
    LiveOptions o;
    bool camera = false;
    std::string device;
    for (int i = 1; i < argc; ++i) {
        // The index is passed by address because an option's value is an argument of its own,
        // which the loop must not then read as an option.
        const ArgumentResult shared = ParseSharedArgument(argc, argv, &i, &o, error);
        if (shared == ArgumentResult::Bad) return false;
        if (shared == ArgumentResult::Taken) continue;
        const std::string arg = argv[i];
        std::string v;
        // Used where a value is required. --camera and --record look ahead themselves, because
        // theirs may be left out.
        auto next = [&]() { return NextArgument(argc, argv, &i, &v, error); };
        // Returns false so that a refusal is one statement at the place that finds it.
        auto bad = [&](const std::string& why) {
            *error = why;
            return false;
        };
        if (arg == "--camera") {
            camera = true;
            // Set again at each --camera, so the last one decides: a device given to an earlier
            // --camera does not carry over to a later one without a device.
            device = kDefaultCamera;
            // The next argument is the device unless it starts with a dash: "--camera --window
            // 800x600" keeps the default, while "--camera testsrc=rate=30" takes the word after
            // it.
            if (i + 1 < argc && argv[i + 1][0] != '-') device = argv[++i];
        } else if (arg == "--camera-format") {
            if (!next()) return false;
            o.cameraFormat = v;
        } else if (arg == "--window") {
            if (!next()) return false;
            if (!ParseSize(v, &o.windowWidth, &o.windowHeight)) return bad("bad --window \"" + v + "\" (expected WxH)");
        } else if (arg == "--background") {
            if (!next()) return false;
            if (v != "checker" && v != "black") return bad("bad --background \"" + v + "\" (checker or black)");
            // Only two words get past the check above, so one flag holds the choice.
            o.checker = v == "checker";
        } else if (arg == "--panel-param") {
            if (!next()) return false;
            ParamSetting setting;
            if (!ParseParamSetting(v, &setting, error)) return false;
            // The panel sets values, it does not ramp: an option label with a colon stays whole.
            setting.from = v.substr(v.find('=') + 1);
            // The value is everything after the first equals sign, whatever ParseParamSetting made
            // of a colon in it: "Ratio=2:1" asks for the entry 2:1, not for a ramp from 2 to 1.
            setting.ramp = false;
            // Kept in command-line order, repeats included.
            o.panelParams.push_back(setting);
        } else if (arg == "--snapshot" || arg == "--screenshot") {
            if (!next()) return false;
            // Both options write PNG only, so they share the check, and the message names the one
            // that was given.
            if (!EndsWithPng(v)) return bad(arg + " writes a PNG: name a .png file");
            (arg == "--snapshot" ? o.snapshot : o.screenshot) = v;
        } else if (arg == "--overwrite") {
            o.overwriteTake = true;
        } else if (arg == "--record") {
            // The same look-ahead as for --camera: "--record take.mkv" names the file, while
            // "--record --window 800x600" gets a generated name. That name carries the time the
            // command line was read, not the time of the first recorded frame.
            o.record = i + 1 < argc && argv[i + 1][0] != '-' ? argv[++i] : TakeName();
        } else {
            // Stray words end up here too, since an input is named only through its option.
            return bad("unknown argument \"" + arg + "\"");
        }
    }
    // Counts the kinds of input given: --camera with --input makes 2 and is refused, while none at
    // all makes 0 and passes. It must run before the device is stored in inputPath below, or a
    // camera alone would count twice.
    if ((camera ? 1 : 0) + (o.inputPath.empty() ? 0 : 1) + (o.sample.empty() ? 0 : 1) > 1)
        return (*error = "give one input: --sample, --input or --camera", false);
    // Checked after the loop, so --camera-format may stand before --camera. The comma expression
    // stores the message and yields the false that is returned.
    if (!o.cameraFormat.empty() && !camera) return (*error = "--camera-format goes with --camera", false);
    if (o.plugin.empty()) o.plugin = DefaultPluginPath();
    if (!ResolveKeyArguments(&o, error)) return false;
    // The kind is first worked out from the shared fields, which say nothing of --camera; the
    // block below then overrides it.
    o.input = SharedInputKind(o);
    if (camera) {
        o.input = InputKind::Clip;
        o.inputPath = device;
        // Filled in for a camera only, so for other inputs the format stays empty.
        if (o.cameraFormat.empty()) o.cameraFormat = "v4l2";
    }
    // The result is stored without a check, so the parse succeeds whatever Find came back with.
    o.tools = FfmpegTools::Find(o.ffmpeg);
    *options = o;
    return true;
}

}  // namespace qvlive
