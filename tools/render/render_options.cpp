/*
 * Turns the command line into a RenderRequest and the tool's own switches. Each argument is
 * offered first to the parser for shared options, which collects into a SharedArguments; what it
 * does not take is matched here against the output and host options. After the loop the shared
 * values are copied into the request, and defaults that depend on several options together, such
 * as the frame count and the output file, are filled in. Everything is built in a local copy, so
 * the caller's options change only on success.
 */
#include "tools/render/render_options.h"

#include <cmath>
#include <cstdlib>

#include "media/tool_arguments.h"

namespace qvrender {
namespace {

constexpr const char* kDefaultOutput = "out/quor-vantor-sample.png";
constexpr double kDefaultSampleSeconds = 4.0;  // the walk, the arm swing and a second of standing
constexpr long kDefaultStillFrames = 5;

}  // namespace

// The text is a printf format: a literal percent sign must be doubled, as in the img_%%04d
// example, and the three arguments at the end must keep the order and types of %s, %g and %ld in
// the text.
void PrintUsage(FILE* out) {
    std::fprintf(out,
        "usage: qv-render [input] [outputs] [--size WxH] [--frames N] [--fps F] [--bpm B]\n"
        "                 [--param Name=value | Name=from:to]... [--plugin path/QuorVantor.so]\n"
        "                 [--key [--key-plugin path/QuorAlpha.so] [--key-param Name=value]...] [--over-input]\n"
        "input (default: the animated sample):\n"
        "  --sample animated|still  the built-in keyed performer, walking then still, or standing\n"
        "  --flicker-alpha          the animated sample with a flickering key at its edge\n"
        "  --input FILE             a PNG, a video file or an image sequence (frames/img_%%04d.png);\n"
        "                           videos and sequences are read through ffmpeg\n"
        "outputs (default: --output %s):\n"
        "  --output FILE            .png: the last frame; .mp4/.mov/.mkv/.webm/.avi: the whole clip\n"
        "  --codec h264|prores|vp9  video codec (default H.264; VP9 for .webm)\n"
        "  --alpha                  keep alpha in the video: ProRes 4444 (.mov) or VP9 (.webm)\n"
        "  --frames-dir DIR         every frame as DIR/frame_0000.png ... (straight alpha)\n"
        "  --contact-sheet FILE     a PNG grid of evenly spaced frames with their times\n"
        "  --sheet-cells N          frames on the sheet, default 12;  --sheet-columns N, default 4\n"
        "  --sheet-width W          width of each frame on the sheet, default 320\n"
        "  --no-sheet-labels        no frame number and time over the frames\n"
        "timing and controls:\n"
        "  --frames N   frames to render; default: the whole clip, %g s of the animated sample,\n"
        "               %ld frames of a still picture\n"
        "  --fps F      frame rate of the samples, stills and image sequences (default 30; a\n"
        "               video keeps its own); the host clock advances by 1/F per frame\n"
        "  --bpm B      tempo for the beat info (bar phase), default 120\n"
        "  --size WxH   output (host viewport) size; default the input size, 640x360 for the samples\n"
        "  --param      Name=value: a number or an option's element name (Palette=Thermal);\n"
        "               Name=a:b ramps linearly from a at the first frame to b at the last\n"
        "keyer (a first plug-in on the layer, as a host chains two effects):\n"
        "  --key        Quor Alpha runs before the effect on the same picture; the output keeps its\n"
        "               key in alpha (the keyer built in this tree, else QuorAlpha.so beside qv-render)\n"
        "  --key-plugin P   another keyer (or any FFGL effect) as the first plug-in; implies --key\n"
        "  --key-param  Name=value or Name=a:b: the keyer's controls, as --param sets the effect's\n"
        "  --over-input the result over the untouched input picture (premultiplied over), as a\n"
        "               host's layer over the camera's layer\n"
        "other:\n"
        "  --pot        allocate the input texture at power-of-two 'hardware' size\n"
        "  --host-format rgba8|rgba16f   the host's input texture and framebuffer: 8-bit (default)\n"
        "               or half float, as hosts that mix in 16 bits; rgba16f logs the range of\n"
        "               the values drawn (the PNGs and videos stay 8-bit)\n"
        "  --ffmpeg P   the ffmpeg program (default $QV_FFMPEG, else ffmpeg from PATH)\n"
        "  --progress / --no-progress   progress line on stderr (default: when it is a terminal)\n"
        "exit codes: 0 done, 1 render failed, 2 bad command line, 3 ffmpeg missing,\n"
        "            4 input unreadable, 5 output unwritable, 130 interrupted (nothing written)\n",
        kDefaultOutput, kDefaultSampleSeconds, kDefaultStillFrames);
}

// On failure `error` holds the message and `options` is untouched, because the local `o` is copied
// out only at the very end. Repeated options overwrite the earlier value, so the last one wins.
bool ParseToolOptions(int argc, char** argv, ToolOptions* options, std::string* error) {
    ToolOptions o;
    RenderRequest& r = o.request;
    SharedArguments a;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        // The shared parser gets the address of `i` so that it can step over an option's value.
        // Taken therefore means the argument is fully dealt with, and Bad that the message is
        // already set.
        const ArgumentResult shared = ParseSharedArgument(argc, argv, &i, &a, error);
        if (shared == ArgumentResult::Bad) return false;
        if (shared == ArgumentResult::Taken) continue;
        const std::string arg = argv[i];
        std::string v;
        // Fetches the current option's value into `v`, moving `i` along so that the loop does not
        // read the value as an option of its own. The message for a missing value is left in
        // `error`.
        auto next = [&]() { return NextArgument(argc, argv, &i, &v, error); };
        long n = 0;
        if (arg == "--output") {
            if (!next()) return false;
            output = v;
        } else if (arg == "--codec") {
            if (!next()) return false;
            if (!ParseVideoCodec(v, &r.codec)) {
                *error = "bad --codec \"" + v + "\" (h264, prores or vp9)";
                return false;
            }
        } else if (arg == "--alpha") {
            r.alpha = true;
        } else if (arg == "--frames-dir") {
            if (!next()) return false;
            r.framesDir = v;
        } else if (arg == "--contact-sheet") {
            if (!next()) return false;
            r.contactSheet = v;
        } else if (arg == "--sheet-cells" || arg == "--sheet-columns" || arg == "--sheet-width") {
            if (!next()) return false;
            // The three sheet options share one branch, with limits chosen by name: a width must
            // be 16 to 4096 pixels, cells and columns 1 to 400. "--sheet-width 8" is refused,
            // "--sheet-cells 8" accepted. The checked number then goes to the matching field, and
            // the limits make the cast to int lossless.
            if (!ParseCount(v, arg == "--sheet-width" ? 16 : 1, arg == "--sheet-width" ? 4096 : 400, &n)) {
                *error = "bad " + arg + " \"" + v + "\"";
                return false;
            }
            (arg == "--sheet-cells" ? r.sheet.cells : arg == "--sheet-columns" ? r.sheet.columns : r.sheet.cellWidth) =
                static_cast<int>(n);
        } else if (arg == "--no-sheet-labels") {
            r.sheet.labels = false;
        } else if (arg == "--pot") {
            r.powerOfTwo = true;
        } else if (arg == "--host-format") {
            if (!next()) return false;
            if (v != "rgba8" && v != "rgba16f") {
                *error = "bad --host-format \"" + v + "\" (rgba8 or rgba16f)";
                return false;
            }
            r.hostFormat = v == "rgba16f" ? HostFormat::Rgba16F : HostFormat::Rgba8;
        } else if (arg == "--progress") {
            o.progress = ToolOptions::Progress::On;
        } else if (arg == "--no-progress") {
            o.progress = ToolOptions::Progress::Off;
        } else {
            *error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (!a.sample.empty() && !a.inputPath.empty()) {
        *error = "--sample and --input exclude each other";
        return false;
    }
    // Help is only a flag here and does not end parsing early, so an unknown argument beside it
    // still makes the call fail.
    o.help = a.help;
    r.plugin = a.plugin.empty() ? DefaultPluginPath() : a.plugin;
    r.inputPath = a.inputPath;
    r.sample = a.sampleOptions;
    r.width = a.width;
    r.height = a.height;
    r.frames = a.frames;
    r.rate = a.rate;
    r.bpm = a.bpm;
    r.params = a.params;
    // Has to run before the keyer fields are read below, since it works on `a` in place and can
    // still refuse the combination.
    if (!ResolveKeyArguments(&a, error)) return false;
    // An empty keyer path stands for no keyer, even if a keyer plug-in path is present while the
    // key is off.
    r.keyer = a.key ? a.keyPlugin : std::string();
    r.keyParams = a.keyParams;
    r.overInput = a.overInput;
    r.input = SharedInputKind(a);
    // Zero means no frame count was given. The animated sample then gets its default length at the
    // chosen rate, rounded up: 4 s at 30 fps is 120 frames, and at 29.97 fps 119.88 also becomes
    // 120. A clip keeps zero, which leaves its length to the render; other inputs get the fixed
    // still count.
    if (a.frames == 0) {
        if (r.input == InputKind::AnimatedSample) r.frames = static_cast<long>(std::ceil(kDefaultSampleSeconds * r.rate.Fps()));
        else if (r.input != InputKind::Clip) r.frames = kDefaultStillFrames;
    }
    // The default file is used only when no output at all was asked for, so --frames-dir or
    // --contact-sheet alone does not also write a PNG.
    if (output.empty() && r.framesDir.empty() && r.contactSheet.empty()) output = kDefaultOutput;
    // The conditional picks which field receives the path: "a.png" becomes the last-frame PNG,
    // "a.mp4" the video. A PNG name that is a sequence pattern also lands in the video field,
    // where the next check turns it down.
    if (!output.empty()) (EndsWithPng(output) && !IsSequencePattern(output) ? r.lastFramePng : r.video) = output;
    if (!r.video.empty() && IsSequencePattern(r.video)) {
        *error = "write image sequences with --frames-dir DIR";
        return false;
    }
    // The lookup comes last, so a bad command line is reported without searching for ffmpeg.
    r.tools = FfmpegTools::Find(a.ffmpeg);
    *options = o;
    return true;
}

}  // namespace qvrender
