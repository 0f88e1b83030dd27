// qv-render: renders a picture through an FFGL plug-in (by default the built Quor Vantor)
// on a headless OpenGL 4.1 core context and writes the last frame as a PNG.
//
//   qv-render [--plugin path/QuorVantor.so] [--input in.png] [--output out.png]
//             [--size WxH] [--frames N] [--fps F] [--bpm B] [--pot]
//             [--param Name=value]...
//
// Without --input the built-in sample picture (a keyed performer) is rendered. A parameter
// value is a number or, for option parameters, an element name (--param Palette=Thermal,
// --param "Render_Scale=50%"). Exits non-zero on any failure or contract violation.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "host/png_io.h"
#include "host/sample_picture.h"

namespace {

// Settings from the command line. An empty plugin is later replaced by DefaultPluginPath, and an
// empty input selects the sample picture.
struct Options {
    std::string plugin;
    std::string input;
    std::string output = "out/quor-vantor-sample.png";
    int width = 0, height = 0;  // 0: input size (640x360 for the sample)
    int frames = 5;
    double fps = 30.0;
    float bpm = 120.0f;
    bool powerOfTwo = false;
    std::vector<std::pair<std::string, std::string>> params;
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: qv-render [--plugin path/QuorVantor.so] [--input in.png] [--output out.png]\n"
                 "                 [--size WxH] [--frames N] [--fps F] [--bpm B] [--pot]\n"
                 "                 [--param Name=value]...\n"
                 "  --input    PNG to render (default: the built-in sample picture)\n"
                 "  --output   where to write the last frame (default out/quor-vantor-sample.png)\n"
                 "  --size     output (host viewport) size; default: the input size, 640x360 for the sample\n"
                 "  --frames   frames to run, default 5; set time advances by 1/fps each frame\n"
                 "  --fps      default 30;  --bpm: beat info tempo, default 120\n"
                 "  --pot      allocate the input texture at power-of-two 'hardware' size\n"
                 "  --param    Name=value: a number, or an option's element name (Palette=Thermal)\n");
}

// Exactly three fields must match: "640x360" gives 3, "640" gives 1, and "640x360p" also fills
// extra and gives 4. Each side must lie in 1 to 16384, and *w and *h are written only on success.
bool ParseSize(const std::string& text, int* w, int* h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    *w = a;
    *h = b;
    return true;
}

// Stops at the first bad argument after printing the reason; main then adds the usage text. A
// repeated option replaces the earlier value, except --param, which appends.
bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it.
        auto next = [&](std::string* value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qv-render: %s needs a value\n", arg.c_str());
                return false;
            }
            *value = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (arg == "--plugin") {
            if (!next(&o->plugin)) return false;
        } else if (arg == "--input") {
            if (!next(&o->input)) return false;
        } else if (arg == "--output") {
            if (!next(&o->output)) return false;
        } else if (arg == "--size") {
            if (!next(&v)) return false;
            if (!ParseSize(v, &o->width, &o->height)) {
                std::fprintf(stderr, "qv-render: bad --size \"%s\" (expected WxH)\n", v.c_str());
                return false;
            }
        } else if (arg == "--frames") {
            if (!next(&v)) return false;
            // atoi gives 0 for text without a leading number, so such text is rejected by the test
            // below.
            o->frames = std::atoi(v.c_str());
            if (o->frames < 1) {
                std::fprintf(stderr, "qv-render: --frames must be at least 1\n");
                return false;
            }
        } else if (arg == "--fps") {
            if (!next(&v)) return false;
            o->fps = std::atof(v.c_str());
            // The negated test also rejects NaN, which "fps <= 0" would let through.
            if (!(o->fps > 0)) {
                std::fprintf(stderr, "qv-render: --fps must be positive\n");
                return false;
            }
        } else if (arg == "--bpm") {
            if (!next(&v)) return false;
            o->bpm = static_cast<float>(std::atof(v.c_str()));
        } else if (arg == "--pot") {
            o->powerOfTwo = true;
        } else if (arg == "--param") {
            if (!next(&v)) return false;
            const size_t eq = v.find('=');
            // Only the first '=' splits, so a value may contain more of them. "=5" has no name and
            // is rejected, while "Name=" is accepted with an empty value.
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "qv-render: bad --param \"%s\" (expected Name=value)\n", v.c_str());
                return false;
            }
            o->params.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            std::fprintf(stderr, "qv-render: unknown argument \"%s\"\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// The plug-in built with this tool (compile definition), else QuorVantor.so next to the
// executable or one directory up.
std::string DefaultPluginPath() {
    namespace fs = std::filesystem;
#ifdef QV_DEFAULT_PLUGIN_PATH
    if (fs::exists(QV_DEFAULT_PLUGIN_PATH)) return QV_DEFAULT_PLUGIN_PATH;
#endif
    std::error_code ec;
    // On Linux this link names the running executable. If it cannot be read, ec is set and the
    // search is skipped.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /a/build/bin/qv-render this tries /a/build/bin, then /a/build.
        for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
            if (fs::exists(dir / "QuorVantor.so")) return (dir / "QuorVantor.so").string();
        }
    }
#ifdef QV_DEFAULT_PLUGIN_PATH
    // Nothing was found, so the path is returned anyway and host.Load decides what to make of it.
    return QV_DEFAULT_PLUGIN_PATH;
#else
    return "QuorVantor.so";
#endif
}

// Smallest power of two not below v: 360 gives 512, 640 gives 1024, 512 stays 512, and zero or
// less gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Returns 1 so that main can write "return Fail(...)"; bad arguments exit with 2 instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "qv-render: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Runs in dependency order: options, picture, GL context, plug-in, instance, parameters, GL
// objects, frames, PNG. Teardown goes the other way. Early failures return at once through Fail;
// from the frame loop on, failures set status instead, so that teardown and the contract report
// still run.
int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        Usage(stderr);
        return 2;
    }
    if (opt.plugin.empty()) opt.plugin = DefaultPluginPath();

    // Picture.
    qvhost::Image picture;
    std::string error;
    if (!opt.input.empty()) {
        if (!qvhost::ReadPng(opt.input, &picture, &error)) return Fail(error);
    } else {
        // The sample is drawn at the output size, so picture and viewport match.
        picture = qvhost::MakeSamplePicture(opt.width > 0 ? opt.width : 640, opt.height > 0 ? opt.height : 360);
    }
    // With --input, --size changes only the viewport: a 1920x1080 PNG with --size 640x360 stays a
    // 1920x1080 input texture and is rendered to 640x360.
    const int width = opt.width > 0 ? opt.width : picture.width;
    const int height = opt.height > 0 ? opt.height : picture.height;

    // Context.
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context: " + error);
    std::fprintf(stderr, "context: %s\n", gl.Describe().c_str());

    int status = 0;
    {
        // The inner scope destroys the host while the GL context still exists.
        qvhost::PluginHost host;
        if (!host.Load(opt.plugin, &error)) return Fail(error);
        std::fprintf(stderr, "plug-in: %s (ID \"%s\", name \"%s\")\n", opt.plugin.c_str(), host.Id().c_str(),
                     host.Name().c_str());

        std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(width, height, &error);
        if (!instance) return Fail(error);
        instance->SetHostInfo("qv-render", "1.0");
        instance->SetSampleRate(48000);

        for (const auto& [name, value] : opt.params) {
            if (!instance->SetParameterFromText(name, value, &error)) {
                // The instance already exists here, so this early exit has to de-instantiate it
                // first.
                instance->Deinstantiate();
                return Fail("--param " + name + "=" + value + ": " + error);
            }
        }

        std::fprintf(stderr, "parameters:\n");
        for (const qvhost::ParameterInfo& p : host.Parameters(instance->Id())) {
            const float value = instance->GetParameter(p.index);
            std::string shown;
            if (p.IsOption()) {
                for (size_t e = 0; e < p.elementValues.size(); ++e) {
                    // Shows the element name whose value equals the current one exactly. If none
                    // matches, shown stays empty and the plug-in's display text is used.
                    if (p.elementValues[e] == value && e < p.elementNames.size()) shown = p.elementNames[e];
                }
            }
            if (shown.empty()) shown = instance->DisplayText(p.index);
            bool fromCommandLine = false;
            // Compares resolved indices rather than spellings, so a name that FindParameter
            // accepts in another form still marks its row.
            for (const auto& given : opt.params) fromCommandLine |= host.FindParameter(given.first) == static_cast<int>(p.index);
            std::fprintf(stderr, "  %-16s = %-10g %-14s%s\n", p.name.c_str(), value,
                         shown.empty() ? "" : ("(" + shown + ")").c_str(), fromCommandLine ? "  [--param]" : "");
        }

        {
            // With --pot the texture is allocated larger than the picture: 640x360 goes into
            // 1024x512, so the picture covers only 62.5 % of the width and about 70 % of the
            // height.
            const int hw = opt.powerOfTwo ? NextPowerOfTwo(picture.width) : picture.width;
            const int hh = opt.powerOfTwo ? NextPowerOfTwo(picture.height) : picture.height;
            qvhost::InputTexture input = qvhost::InputTexture::Create(picture, hw, hh);
            qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(width, height);
            if (!input.Valid() || !target.Valid()) {
                instance->Deinstantiate();
                return Fail("cannot create the input texture or the host framebuffer");
            }
            std::fprintf(stderr, "input %dx%d (allocated %dx%d) -> output %dx%d, %d frame(s) at %g fps\n",
                         input.Width(), input.Height(), input.HardwareWidth(), input.HardwareHeight(), width, height,
                         opt.frames, opt.fps);

            for (int frame = 0; frame < opt.frames && status == 0; ++frame) {
                // Computed from the frame number rather than summed up, so rounding errors do not
                // accumulate.
                const double seconds = frame / opt.fps;
                // Assumes four beats to a bar. At 120 bpm and 30 fps, frame 75 is at 2.5 s, which
                // is 5 beats or 1.25 bars; subtracting the floor below passes on 0.25, the
                // position within the bar.
                const double bars = seconds * opt.bpm / 60.0 / 4.0;
                instance->SetTime(seconds);
                instance->SetBeatInfo(opt.bpm, static_cast<float>(bars - std::floor(bars)));
                // A failed frame ends the loop and skips the PNG, but not the teardown below.
                if (!instance->ProcessFrame(input, target)) {
                    std::fprintf(stderr, "qv-render: process frame (code 17) failed at frame %d\n", frame);
                    status = 1;
                }
            }

            if (status == 0) {
                // All frames draw into the same target, so one read after the loop gives the last
                // frame.
                const qvhost::Image result = target.ReadImage();
                namespace fs = std::filesystem;
                std::error_code ec;
                const fs::path out(opt.output);
                // The result in ec is not checked because a missing directory makes WritePng fail
                // and report it. A bare file name has no parent to create.
                if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
                if (!qvhost::WritePng(opt.output, result, &error)) {
                    std::fprintf(stderr, "qv-render: %s\n", error.c_str());
                    status = 1;
                } else {
                    std::fprintf(stderr, "wrote %s (%dx%d)\n", fs::absolute(out, ec).string().c_str(), width, height);
                }
            }
            // Host-side objects go before the instance (deleting the bound framebuffer
            // rebinds framebuffer 0).
        }
        // Also reached after a failed frame. A failure here makes the exit code 1 even if the PNG
        // was written.
        if (!instance->Deinstantiate()) {
            std::fprintf(stderr, "qv-render: de-instantiate (code 19) failed\n");
            status = 1;
        }
        // The instance came from the loaded plug-in, so it is released before the library is
        // unloaded.
        instance.reset();
        host.Unload();

        // Read after Unload so that violations recorded during teardown count too.
        if (!host.Violations().empty()) {
            std::fprintf(stderr, "contract violations (%zu):\n%s", host.Violations().size(), host.ViolationReport().c_str());
            status = 1;
        } else {
            std::fprintf(stderr, "context-state contract: no violations\n");
        }
    }
    return status;
}
