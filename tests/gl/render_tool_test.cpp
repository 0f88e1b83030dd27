// qv-render and its render session on clips that ffmpeg makes on the fly (with and without
// alpha): outputs keep the input's frame count, size and rate; written frames equal the
// plug-in's pictures rendered directly (exactly as PNG, within codec loss as H.264 and
// ProRes 4444); ramps reach both ends; a missing ffmpeg, unreadable inputs and unwritable
// outputs give their messages and exit codes; interrupted renders leave nothing under the
// final names; frames are byte-identical with the driver's disk cache off and warm. Clips are
// 64 x 36 and about ten frames: llvmpipe is slow.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gl_fixture.h"
#include "tool_run.h"
#include "media/ffmpeg_pipe.h"
#include "media/pending_output.h"
#include "testhost/png_io.h"
#include "media/render_session.h"
#include "testhost/sample_picture.h"
#include "media/subprocess.h"

namespace {

namespace fs = std::filesystem;
using qvhost::Image;
using qvmedia::RenderRequest;
using qvmedia::RenderStatus;

// These must agree with the size written out as 64x36 in the clip sources and in the tool's
// command lines.
constexpr int kW = 64, kH = 36;

// Grain follows the plug-in's wall-clock frame time (unless FX_DEMO_CLOCK is set for the
// whole process), so pictures compared across two renders are made without it.
const qvmedia::ParamSetting kNoGrain = {"Grain", "0", "", false};

using qvtest::RunProgram;
using qvtest::RunResult;

// The static runs both programs once per process and keeps the answer for later tests. Both are
// needed: one reads and writes clips, the other probes them.
bool HaveFfmpeg() {
    static const bool have = RunProgram({"ffmpeg", "-version"}).status == 0 && RunProgram({"ffprobe", "-version"}).status == 0;
    return have;
}

// A fresh directory per test, removed afterwards.
struct Scratch : qvtest::ScratchDir {
    Scratch() : ScratchDir("qv-render-test") {}
};

// Files left anywhere below `dir` whose name contains `part`.
std::vector<std::string> FilesContaining(const fs::path& dir, const std::string& part) {
    std::vector<std::string> found;
    // The error_code overloads keep the walk from throwing. The directory may change under it, as
    // when a test polls while the tool is still writing; an error then ends the walk with what was
    // found so far.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().find(part) != std::string::npos) found.push_back(it->path().string());
    return found;
}

// Test clips from ffmpeg's own sources: 10 frames at 10 fps.
const char* const kOpaqueSource = "testsrc2=size=64x36:rate=10:duration=1";
// Alpha grows by 5 per column and 12 per frame. In frame 0 column 10 has 50 and columns from 51 on
// are opaque; in frame 9 column 0 already has 108. Each frame thus holds partial and full alpha,
// and no two frames are alike.
const char* const kAlphaSource =
    "testsrc2=size=64x36:rate=10:duration=1,format=rgba,"
    "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='clip(X*5+N*12,0,255)'";

// Runs ffmpeg on a generated source; `outputArgs` are the codec options followed by the output
// path. A failed ASSERT returns from this helper only, so the calling test is marked as failed but
// runs on.
void MakeClip(const std::string& source, const std::vector<std::string>& outputArgs) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source};
    argv.insert(argv.end(), outputArgs.begin(), outputArgs.end());
    const RunResult r = RunProgram(argv);
    ASSERT_EQ(r.status, 0) << qvmedia::CommandLine(argv) << "\n" << r.stderrText;
}

// If probing fails, the test is marked as failed and the caller gets whatever `info` holds, so its
// own checks run as well.
qvmedia::VideoInfo Probe(const std::string& path) {
    qvmedia::VideoInfo info;
    std::string error;
    EXPECT_TRUE(qvmedia::ProbeVideo(qvmedia::FfmpegTools::Find(), path, nullptr, true, &info, &error)) << error;
    return info;
}

// Decodes the whole clip into memory, one image per frame, with a default FrameRate passed to the
// reader.
std::vector<Image> ReadClip(const std::string& path) {
    std::vector<Image> frames;
    qvmedia::FfmpegReader reader;
    std::string error;
    EXPECT_TRUE(reader.Open(qvmedia::FfmpegTools::Find(), path, qvmedia::FrameRate{}, &error)) << error;
    Image frame;
    while (reader.Next(&frame, &error)) frames.push_back(frame);
    // Next returns false at the end of the clip and on a failure alike; the empty error text tells
    // the two apart.
    EXPECT_EQ(error, "");
    return frames;
}

// Peak signal-to-noise ratio of the colour channels (dB).
double Psnr(const Image& a, const Image& b) {
    // Both images must have the same size, since the index runs over the bytes of `a` alone. A
    // mean squared error of 65 gives 10 * log10(65025 / 65), about 30 dB, the limit the codec
    // checks use.
    double sum = 0;
    long n = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        // Every fourth byte is alpha, which the caller compares separately.
        if (i % 4 == 3) continue;
        const double d = static_cast<double>(a.rgba[i]) - b.rgba[i];
        sum += d * d;
        ++n;
    }
    // Equal pictures would divide by zero; 99 stands above any limit used here.
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / n));
}

// Gives the tests two routes to the same picture: Render goes through the whole render session,
// RenderDirectly drives a plug-in instance frame by frame. Both use the host loaded by the base
// fixture, and the tests compare their results.
class RenderTool : public qvtest::PluginTest {
protected:
    // A failed assertion in SetUp keeps the test body from running, so without ffmpeg each test
    // stops here with this message.
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(HaveFfmpeg()) << "ffmpeg and ffprobe are needed (scripts/install-deps.sh installs them)";
    }

    // A request rendered in this process with the test's context and loaded plug-in.
    RenderStatus Render(const RenderRequest& request, std::string* error,
                        const volatile std::sig_atomic_t* cancel = nullptr,
                        std::function<void(long, long)> progress = nullptr) {
        // Runs the session synchronously: `cancel` and whatever `progress` captures need to live
        // only until this returns.
        qvmedia::RenderCallbacks callbacks;
        callbacks.host = &host_;
        callbacks.cancel = cancel;
        callbacks.progress = std::move(progress);
        const RenderStatus status = qvmedia::RunRender(request, callbacks, error);
        // Renders follow one another on the same context, so the GL state is put back to its
        // defaults before the next one.
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        return status;
    }

    // The plug-in's pictures for `inputs` (same clock as the session: frame / fps, 120 bpm),
    // each with `settings` applied before the frame, premultiplied and bottom-left.
    std::vector<Image> RenderDirectly(const std::vector<Image>& inputs, double fps,
                                      std::vector<std::pair<std::string, std::string>> settings = {}) {
        // Without an instance the result is empty, which is why callers assert the size before
        // they use front() or index it.
        std::vector<Image> out;
        auto instance = Instantiate(kW, kH);
        if (!instance) return out;
        // Goes in front of the caller's settings, so a Grain value passed by a test is applied
        // later and wins.
        settings.insert(settings.begin(), {kNoGrain.name, kNoGrain.from});
        for (const auto& [name, value] : settings) {
            std::string error;
            EXPECT_TRUE(instance->SetParameterFromText(name, value, &error)) << error;
        }
        {
            // `inputs` must not be empty: its first picture creates the texture, which then takes
            // each frame by upload. The inner block ends the lives of texture and framebuffer
            // before the instance is deinstantiated.
            qvhost::InputTexture input = qvhost::InputTexture::Create(inputs.front());
            qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kW, kH);
            for (size_t i = 0; i < inputs.size(); ++i) {
                EXPECT_TRUE(input.Upload(inputs[i]));
                const double seconds = i / fps;
                // A 4/4 bar at 120 bpm lasts two seconds. Frame 5 at 10 fps is 0.5 s or 0.25 bars;
                // the whole bars are dropped below to leave the phase.
                const double bars = seconds * 120.0 / 240.0;
                // Time and beat have to be set before ProcessFrame, or the frame would be drawn
                // with the clock of the one before it.
                instance->SetTime(seconds);
                instance->SetBeatInfo(120.0f, static_cast<float>(bars - std::floor(bars)));
                EXPECT_TRUE(instance->ProcessFrame(input, target));
                out.push_back(target.ReadImage());
            }
        }
        EXPECT_TRUE(instance->Deinstantiate());
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Frame count, size and rate

TEST_F(RenderTool, OutputKeepsTheInputsFrameCountSizeAndRate) {
    Scratch dir;
    MakeClip(kOpaqueSource, {"-c:v", "libx264", "-pix_fmt", "yuv420p", dir / "opaque.mp4"});
    fs::create_directories(dir / "seq");
    // ffmpeg numbers image sequences from 1, so this writes img_001.png to img_010.png.
    MakeClip(kAlphaSource, {dir / "seq/img_%03d.png"});
    MakeClip(kAlphaSource, {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", dir / "alpha.mov"});
    struct Case {
        std::string input, output;
        bool alpha;
        int rateNum, rateDen;  // of the output
    };
    const Case cases[] = {
        {dir / "opaque.mp4", dir / "from-mp4.mp4", false, 10, 1},
        {dir / "seq/img_%03d.png", dir / "from-seq.mov", true, 25, 2},  // a sequence runs at --fps: 12.5
        {dir / "alpha.mov", dir / "from-mov.webm", true, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " -> " + c.output);
        RenderRequest request;
        request.input = qvmedia::InputKind::Clip;
        request.inputPath = c.input;
        // The same rate is requested in every case, yet only the image sequence is expected to
        // take it. The two clips carry a rate of their own, 10 fps, which must win over the
        // request.
        request.rate = {25, 2};
        request.video = c.output;
        request.alpha = c.alpha;
        std::string error;
        ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;
        const qvmedia::VideoInfo info = Probe(c.output);
        EXPECT_EQ(info.frames, 10);
        EXPECT_EQ(info.width, kW);
        EXPECT_EQ(info.height, kH);
        // Cross-multiplied, so that an unreduced rate such as 20/2 still counts as 10/1.
        EXPECT_EQ(info.rate.num * c.rateDen, c.rateNum * info.rate.den) << info.rate.Text();
        EXPECT_EQ(info.alpha, c.alpha) << info.codec;
    }
}

// ---------------------------------------------------------------------------------------
// Written frames against the plug-in's pictures rendered directly

TEST_F(RenderTool, WrittenFramesEqualTheDirectRender) {
    Scratch dir;
    fs::create_directories(dir / "seq");
    MakeClip(kAlphaSource, {dir / "seq/img_%03d.png"});
    std::vector<Image> inputs;
    // The input files count from 1, while the rendered frames are looked up from index 0 further
    // down.
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seq/img_%03d.png", i);
        Image image;
        std::string error;
        ASSERT_TRUE(qvtesthost::ReadPng(dir / name, &image, &error)) << error;
        inputs.push_back(image);
    }
    const std::vector<Image> direct = RenderDirectly(inputs, 10.0);
    ASSERT_EQ(direct.size(), 10u);

    RenderRequest request;
    request.input = qvmedia::InputKind::Clip;
    request.inputPath = dir / "seq/img_%03d.png";
    // Must be the rate given to RenderDirectly above: the clock follows from it, and with another
    // clock the pictures could differ.
    request.rate = {10, 1};
    // Needed on this side too, as RenderDirectly turns Grain off for its own pictures.
    request.params.push_back(kNoGrain);
    request.framesDir = dir / "frames";
    request.video = dir / "clip.mp4";
    std::string error;
    ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;
    // The request is used again for the second file. Clearing the frame directory leaves the PNG
    // frames of the first render as they are, and alpha is switched on for the .mov only.
    request.framesDir.clear();
    request.video = dir / "clip.mov";
    request.alpha = true;
    ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;

    const std::vector<Image> h264 = ReadClip(dir / "clip.mp4");
    const std::vector<Image> prores = ReadClip(dir / "clip.mov");
    // The loop below indexes both clips by the direct render's frame number, so the counts are
    // settled first.
    ASSERT_EQ(h264.size(), 10u);
    ASSERT_EQ(prores.size(), 10u);
    for (size_t i = 0; i < direct.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        Image png;
        ASSERT_TRUE(qvtesthost::ReadPng(dir / ("frames/" + qvmedia::PendingFrameDir::FrameName(i)), &png, &error)) << error;
        // The direct picture is premultiplied with its origin at the bottom left; PNG files hold
        // straight alpha from the top row down.
        const Image straight = qvhost::ToFileLayout(direct[i]);
        EXPECT_EQ(png.rgba, straight.rgba) << "PNG frames are exact";
        // H.264 carries the picture over black; ProRes 4444 straight colour and alpha.
        const Image overBlack = qvhost::Converted(direct[i], qvhost::Alpha::Premultiplied, qvhost::Origin::TopLeft);
        // Codec loss is allowed here, a wrong frame, a flipped picture or a wrong alpha mode is
        // not: 30 dB is an error of about 8 levels in 255 (root mean square).
        EXPECT_GT(Psnr(h264[i], overBlack), 30.0);
        EXPECT_GT(Psnr(prores[i], straight), 30.0);
        // Psnr leaves alpha out, so it is measured here as the mean absolute difference per pixel,
        // which must stay below one level of 255.
        double alphaError = 0;
        for (size_t p = 3; p < straight.rgba.size(); p += 4) alphaError += std::abs(prores[i].rgba[p] - straight.rgba[p]);
        EXPECT_LT(alphaError / (kW * kH), 1.0);
    }
    // Not all the same picture: the input moves.
    EXPECT_NE(direct.front().rgba, direct.back().rgba);
}

// A host that mixes in 16 bits: the same render through RGBA16F textures, and the range of what
// its framebuffer got in the log (the written pictures are 8-bit either way).
TEST_F(RenderTool, HalfFloatHostLogsTheValuesItGot) {
    Scratch dir;
    RenderRequest request;
    request.width = kW;
    request.height = kH;
    request.frames = 4;
    request.params = {kNoGrain, {"Studio_3D", "1", "", false}, {"Scope", "Person", "", false}};
    request.lastFramePng = dir / "last.png";
    // The 8-bit run is the counter-check: the range line must be missing there and present for
    // RGBA16F.
    for (const qvmedia::HostFormat format : {qvmedia::HostFormat::Rgba8, qvmedia::HostFormat::Rgba16F}) {
        request.hostFormat = format;
        std::vector<std::string> lines;
        // Calls RunRender itself because the fixture's Render offers no log callback, and so has
        // to restore the GL state itself as well.
        qvmedia::RenderCallbacks callbacks;
        callbacks.host = &host_;
        // The lambda holds `lines` by reference; both live in the loop body, so each format starts
        // with an empty log.
        callbacks.log = [&lines](const std::string& line) { lines.push_back(line); };
        std::string error;
        ASSERT_EQ(qvmedia::RunRender(request, callbacks, &error), RenderStatus::Ok) << error;
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        EXPECT_TRUE(fs::exists(dir / "last.png"));
        std::string range;
        for (const std::string& line : lines)
            if (line.rfind("host framebuffer (RGBA16F) values: ", 0) == 0) range = line;
        if (format == qvmedia::HostFormat::Rgba8) {
            EXPECT_EQ(range, "");
            continue;
        }
        // The wording of the log line is part of the check: sscanf reaches a count of 3 only if
        // the fixed text between the numbers matches too.
        float low = -1, high = -1;
        long notFinite = -1;
        ASSERT_EQ(std::sscanf(range.c_str(), "host framebuffer (RGBA16F) values: %f to %f, %ld not finite", &low, &high,
                              &notFinite), 3) << range;
        EXPECT_GE(low, 0.0f);
        EXPECT_LE(high, 1.0f);
        // A picture of one flat value would satisfy both limits above; this asks for some content.
        EXPECT_LT(low, high);
        EXPECT_EQ(notFinite, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Ramps

TEST_F(RenderTool, RampReachesBothEnds) {
    struct Case {
        std::string name, from, to;
    };
    const Case cases[] = {{"Mix", "0", "1"}, {"Palette", "Crowd Heat", "Night"}};
    const Image picture = qvtesthost::MakeSamplePicture(kW, kH);
    // The input is one still picture repeated, so a change between frames does not come from the
    // input.
    const std::vector<Image> inputs(4, picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        RenderRequest request;
        request.input = qvmedia::InputKind::StillSample;
        request.width = kW;
        request.height = kH;
        request.frames = 4;
        // Equal to the 10 fps passed to RenderDirectly below, so frame i has the same clock on
        // both sides.
        request.rate = {10, 1};
        // The last field marks a ramp. Over four frames Mix takes the values 0, 1/3, 2/3 and 1.
        request.params = {kNoGrain, {c.name, c.from, c.to, true}};
        request.framesDir = dir / "frames";
        std::string error;
        ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;
        std::vector<Image> frames;
        for (long i = 0; i < 4; ++i) {
            Image png;
            ASSERT_TRUE(qvtesthost::ReadPng(dir / ("frames/" + qvmedia::PendingFrameDir::FrameName(i)), &png, &error)) << error;
            frames.push_back(png);
        }
        // Each direct render holds one end of the ramp for all four frames. Frame 0 is compared
        // with the first of them and frame 3 with the last, so that the clocks agree. The last
        // pair also shows that the earlier control values leave no trace in the picture.
        const std::vector<Image> atFrom = RenderDirectly(inputs, 10.0, {{c.name, c.from}});
        const std::vector<Image> atTo = RenderDirectly(inputs, 10.0, {{c.name, c.to}});
        ASSERT_EQ(atFrom.size(), 4u);
        ASSERT_EQ(atTo.size(), 4u);
        EXPECT_EQ(frames.front().rgba, qvhost::ToFileLayout(atFrom.front()).rgba) << "first frame at " << c.from;
        EXPECT_EQ(frames.back().rgba, qvhost::ToFileLayout(atTo.back()).rgba) << "last frame at " << c.to;
        // Frame 1 is a third of the way along and must equal neither end; a ramp that jumps from
        // one end to the other fails one of these two checks.
        EXPECT_NE(frames[1].rgba, frames.front().rgba) << "the control moves";
        EXPECT_NE(frames[1].rgba, frames.back().rgba) << "the control moves";
    }
}

TEST_F(RenderTool, BadRampsAndControlsAreRefused) {
    Scratch dir;
    // An unknown control, a ramp end that is no number, and a ramp whose first end is a valid
    // element but whose second is not. The last one fails if only the start value is resolved.
    const qvmedia::ParamSetting settings[] = {
        {"No_Such_Control", "1", "", false}, {"Mix", "0", "lots", true}, {"Palette", "Thermal", "Sepia", true}};
    for (const qvmedia::ParamSetting& s : settings) {
        RenderRequest request;
        request.input = qvmedia::InputKind::StillSample;
        request.width = kW;
        request.height = kH;
        request.frames = 2;
        request.params.push_back(s);
        request.lastFramePng = dir / "last.png";
        std::string error;
        EXPECT_EQ(Render(request, &error), RenderStatus::BadRequest) << s.name;
        // The message has to name the control, so that a user with several --param settings can
        // tell which one was refused.
        EXPECT_NE(error.find(s.name), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir / "last.png"));
    }
    // Outputs in progress carry "qv-partial" in their names, so a match here would be a leftover
    // of a refused render.
    EXPECT_TRUE(FilesContaining(dir.Path(), "qv-partial").empty());
}

// ---------------------------------------------------------------------------------------
// Interruption

TEST_F(RenderTool, CancelledRenderLeavesNothingUnderTheFinalNames) {
    Scratch dir;
    RenderRequest request;
    request.input = qvmedia::InputKind::AnimatedSample;
    request.width = kW;
    request.height = kH;
    request.frames = 30;
    // All four kinds of output are requested at once, so the cleanup is checked for each of them.
    request.video = dir / "clip.mp4";
    request.lastFramePng = dir / "last.png";
    request.contactSheet = dir / "sheet.png";
    request.framesDir = dir / "frames";
    // This is the type a signal handler may write to. Here the progress callback takes the
    // handler's place, which makes the moment of the stop exact.
    volatile std::sig_atomic_t stop = 0;
    long seen = 0;
    std::string error;
    const RenderStatus status = Render(request, &error, &stop, [&](long done, long) {
        seen = done;
        if (done == 5) stop = SIGINT;
    });
    EXPECT_EQ(status, RenderStatus::Interrupted) << error;
    // The flag is set while frame 5 is reported; no later report may follow, so the session looks
    // at it before it goes on to another frame.
    EXPECT_EQ(seen, 5);
    for (const char* name : {"clip.mp4", "last.png", "sheet.png"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
    // The directory itself stays, without any frame in it.
    EXPECT_TRUE(fs::is_empty(dir / "frames"));
    EXPECT_TRUE(FilesContaining(dir.Path(), "qv-partial").empty());
}

// ---------------------------------------------------------------------------------------
// The command line: errors, exit codes, signals

TEST(RenderToolCommandLine, ErrorsNameTheProblemAndExitWithTheirCode) {
    ASSERT_TRUE(HaveFfmpeg());
    Scratch dir;
    fs::create_directories(dir / "empty-bin");
    {
        // The temporary streams close at the end of their statements, so both files are complete
        // on disk before the tool runs.
        std::ofstream(dir / "not-a-video.mp4") << "plain text, not a video";
        // A regular file where a directory is expected: neither a clip inside it nor frames below
        // it can be created.
        std::ofstream(dir / "a-file") << "x";
    }
    MakeClip(kOpaqueSource, {"-c:v", "libx264", "-pix_fmt", "yuv420p", dir / "clip.mp4"});
    struct Case {
        std::vector<std::string> args;  // after the program
        bool emptyPath;                 // run with PATH naming an empty directory
        // 2 is a bad command line, 3 an ffmpeg that cannot be used, 4 an unreadable input and 5 an
        // output that cannot be written.
        int exitCode;
        std::string message;
        // Empty where there is no output path to look for.
        std::string mustNotExist;
    };
    const std::string out = dir / "out.mp4";
    // Nothing is ever put into empty-bin, so both the search through PATH and the explicit
    // --ffmpeg path come to nothing. The third row has no input clip: ffmpeg is then needed for
    // the output alone.
    const Case cases[] = {
        {{"--input", dir / "clip.mp4", "--output", out}, true, 3, "ffmpeg is needed", out},
        {{"--input", dir / "clip.mp4", "--output", out, "--ffmpeg", dir / "empty-bin/ffmpeg"}, false, 3,
         "cannot be run", out},
        {{"--output", out, "--ffmpeg", dir / "empty-bin/ffmpeg", "--frames", "2", "--size", "64x36"}, false, 3,
         "ffmpeg is needed", out},
        {{"--input", dir / "missing.mp4", "--output", out}, false, 4, "cannot read input", out},
        {{"--input", dir / "not-a-video.mp4", "--output", out}, false, 4, "cannot read input", out},
        {{"--input", dir / "missing.png"}, false, 4, "cannot read input", ""},
        {{"--input", dir / "clip.mp4", "--output", dir / "a-file/out.mp4"}, false, 5, "cannot write", ""},
        {{"--input", dir / "clip.mp4", "--output", "/proc/qv-render-test/out.mp4"}, false, 5, "cannot write", ""},
        {{"--input", dir / "clip.mp4", "--frames-dir", dir / "a-file"}, false, 5, "cannot write", ""},
        {{"--input", dir / "clip.mp4", "--output", dir / "out.gif"}, false, 2, "unknown output type", dir / "out.gif"},
        {{"--input", dir / "clip.mp4", "--output", out, "--alpha"}, false, 2, "no alpha", out},
        {{"--frames", "0"}, false, 2, "--frames", ""},
        {{"--sample", "moving"}, false, 2, "--sample", ""},
        {{"--host-format", "rgba32f"}, false, 2, "--host-format", ""},
    };
    for (const Case& c : cases) {
        // Unsetting QV_FFMPEG keeps a value from the developer's environment from deciding the
        // outcome. env takes its variable assignments before the program, so PATH has to be added
        // ahead of the tool's path, and it changes for the child only.
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "QV_FFMPEG"};
        if (c.emptyPath) argv.push_back("PATH=" + (dir / "empty-bin"));
        argv.push_back(QV_RENDER_PATH);
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back("--no-progress");
        const RunResult r = RunProgram(argv);
        EXPECT_EQ(r.status, c.exitCode) << qvmedia::CommandLine(argv) << "\n" << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << qvmedia::CommandLine(argv) << "\n" << r.stderrText;
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(c.mustNotExist)) << c.mustNotExist;
        }
    }
    // Checked once after all cases: none of the failed runs may leave a partial file in the shared
    // directory.
    EXPECT_TRUE(FilesContaining(dir.Path(), "qv-partial").empty());
}

TEST(RenderToolCommandLine, RendersAnImageSequenceAtTheGivenRate) {
    ASSERT_TRUE(HaveFfmpeg());
    Scratch dir;
    fs::create_directories(dir / "seq");
    MakeClip(kAlphaSource, {dir / "seq/img_%03d.png"});
    // The source was generated at 10 fps, so a result of 12 can only come from --fps; the frame
    // count stays 10.
    const RunResult r = RunProgram({QV_RENDER_PATH, "--input", dir / "seq/img_%03d.png", "--fps", "12", "--output",
                             dir / "out.mp4", "--contact-sheet", dir / "sheet.png", "--sheet-cells", "4", "--no-progress"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    const qvmedia::VideoInfo info = Probe(dir / "out.mp4");
    EXPECT_EQ(info.frames, 10);
    EXPECT_EQ(info.rate.num, 12 * info.rate.den);
    Image sheet;
    std::string error;
    ASSERT_TRUE(qvtesthost::ReadPng(dir / "sheet.png", &sheet, &error)) << error;
    // Four cells have five gaps of 4 pixels, counting the outer edges: 256 + 20 = 276.
    EXPECT_EQ(sheet.width, 4 * kW + 5 * 4) << "4 cells in a row at the frames' own width";
}

// Which program draws a frame follows the host's clock, never how fast the driver builds: a render
// whose palette steps through its elements (each held long enough for its copies to draw) writes
// the same bytes with the driver's disk cache off and warm.
TEST(RenderToolCommandLine, FramesAreTheSameWithTheDriversCacheColdOrWarm) {
    // Each render is a process of its own, so programs built by one can reach the next only
    // through the disk cache.
    Scratch dir;
    const auto render = [&](const std::string& frames) {
        const RunResult r = RunProgram({QV_RENDER_PATH, "--sample", "animated", "--frames", "64", "--fps", "30",
                                        "--size", "64x36", "--output", dir / (frames + ".png"), "--frames-dir",
                                        dir / frames, "--param", "Palette=Crowd Heat:Night", "--no-progress"});
        EXPECT_EQ(r.status, 0) << r.stderrText;
    };
    // The tool inherits this process's environment, so the variables are set here, before each
    // start.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    render("cold");
    setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
    // The cache directory lies in the fresh scratch directory and starts empty. The "filling" run
    // populates it and "warm" then finds its entries; the comparison is between "cold" and "warm".
    setenv("MESA_SHADER_CACHE_DIR", (dir / "cache").c_str(), 1);
    render("filling");
    render("warm");
    // Later tests in this process would otherwise run with these settings, and with a cache
    // directory that is gone by then.
    unsetenv("MESA_SHADER_CACHE_DIR");
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir / "cold")) {
        const std::string name = entry.path().filename().string();
        std::ifstream cold(entry.path(), std::ios::binary), warm(dir / ("warm/" + name), std::ios::binary);
        // A frame missing from the warm run reads as an empty string and so differs from the cold
        // one, which is checked not to be empty.
        const std::string a((std::istreambuf_iterator<char>(cold)), {}), b((std::istreambuf_iterator<char>(warm)), {});
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, b) << name << " differs";
        ++compared;
    }
    // One file for each of the 64 requested frames; without the count an empty directory would
    // pass.
    EXPECT_EQ(compared, 64);
}

TEST(RenderToolCommandLine, SignalStopsTheRenderAndRemovesItsOutputs) {
    ASSERT_TRUE(HaveFfmpeg());
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Scratch dir;
        qvmedia::Subprocess tool;
        std::string error;
        // A million frames, so that the render cannot finish before the signal arrives.
        ASSERT_TRUE(tool.Start({QV_RENDER_PATH, "--size", "64x36", "--frames", "1000000", "--output", dir / "clip.mp4",
                                "--contact-sheet", dir / "sheet.png", "--no-progress"},
                               qvmedia::Subprocess::Pipe::ToChild, &error))
            << error;
        // Wait until the encoder has written part of the clip: the render is under way.
        bool started = false;
        // Waits at most 2400 * 50 ms, two minutes, and stops as soon as data is seen.
        for (int i = 0; i < 2400 && !started; ++i) {
            for (const std::string& f : FilesContaining(dir.Path(), "qv-partial")) {
                // The file may vanish between the listing and the size query. The query then sets
                // `ec` instead of throwing, and the size it returned is ignored.
                std::error_code ec;
                if (f.find(".mp4") != std::string::npos && fs::file_size(f, ec) > 0 && !ec) started = true;
            }
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(started) << tool.ErrorTail();
        tool.Kill(signal);
        // The files may be checked only after the process has ended, because it removes them on
        // its way out. The exit code is 130 for both signals, not 128 plus the signal's number,
        // which would be 143 for SIGTERM.
        EXPECT_EQ(tool.CloseAndWait(), 130) << tool.ErrorTail();
        EXPECT_NE(tool.ErrorTail().find("interrupted"), std::string::npos) << tool.ErrorTail();
        EXPECT_FALSE(fs::exists(dir / "clip.mp4"));
        EXPECT_FALSE(fs::exists(dir / "sheet.png"));
        EXPECT_TRUE(FilesContaining(dir.Path(), "qv-partial").empty());
    }
}

}  // namespace
