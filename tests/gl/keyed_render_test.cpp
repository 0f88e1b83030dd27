// A keyer chained before the effect on one layer (qv-render --key): the render session and
// qv-render itself draw the same bytes as the two plug-ins driven in turn by the test host on
// the same pictures, with 8-bit and half-float host textures, and the output's alpha is the
// keyer's; --over-input equals a CPU premultiplied "over" of that chain's output on the input
// picture, within one 8-bit step; --key-param reaches the keyer (its frames change, and equal
// the keyer driven with that value); a missing keyer, an unknown keyer control and --key-param
// without --key are refused with messages that name them, and nothing is written. Runs on the
// host clock with the full main program (ctest entry KeyedRender): by default with the test
// keyer (tests/plugin/test_keyer_effect.cpp) named by --key-plugin; KeyedRenderWithQuorAlpha
// runs the chain's two cases with Quor Alpha from its default place, when the tree builds it.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gl_fixture.h"
#include "tool_run.h"
#include "media/pending_output.h"
#include "media/render_session.h"
#include "media/subprocess.h"
#include "testhost/animated_sample.h"
#include "testhost/png_io.h"

namespace {

namespace fs = std::filesystem;
using qvhost::Image;
using qvmedia::RenderRequest;
using qvmedia::RenderStatus;
using Settings = std::vector<std::pair<std::string, std::string>>;

constexpr int kW = 64, kH = 36;
constexpr int kFrames = 3;
constexpr double kFps = 10.0;

// With QV_KEY_WITH_QUOR_ALPHA set, the keyer is Quor Alpha found where qv-render looks for it.
bool WithQuorAlpha() { return std::getenv("QV_KEY_WITH_QUOR_ALPHA") != nullptr; }

std::string KeyerPath() {
#ifdef QV_KEYER_PATH
    if (WithQuorAlpha()) return QV_KEYER_PATH;
#endif
    return QV_TEST_KEYER_PATH;
}

// A fresh directory per test, removed afterwards.
struct Scratch : qvtest::ScratchDir {
    Scratch() : ScratchDir("qv-keyed-test") {}
};

using qvtest::RunProgram;
using qvtest::RunResult;

std::vector<Image> ReadFrames(const std::string& dir, int count) {
    std::vector<Image> frames;
    for (int i = 0; i < count; ++i) {
        Image png;
        std::string error;
        EXPECT_TRUE(qvtesthost::ReadPng(dir + "/" + qvmedia::PendingFrameDir::FrameName(i), &png, &error)) << error;
        frames.push_back(png);
    }
    return frames;
}

std::vector<Image> AnimatedInputs() {
    std::vector<Image> inputs;
    for (int i = 0; i < kFrames; ++i) inputs.push_back(qvtesthost::MakeAnimatedSample(kW, kH, i, kFps));
    return inputs;
}

// An opaque picture with the sample's performer in it: the keyer finds something to key and
// everything under the layer shows.
Image OpaquePicture() {
    Image picture = qvhost::ToFileLayout(qvtesthost::MakeAnimatedSample(kW, kH, 0, kFps));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = picture.At(x, y);
            const int a = p[3];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + (40 + x) * (255 - a)) / 255);
            p[3] = 255;
        }
    return picture;
}

// Premultiplied "over": top + (1 - top alpha) x bottom, both premultiplied, same layout.
Image Over(const Image& top, const Image& bottom) {
    Image out = top;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        const int a = top.rgba[i + 3];
        for (int c = 0; c < 4; ++c)
            out.rgba[i + c] = static_cast<uint8_t>(
                std::lround(top.rgba[i + c] + bottom.rgba[i + c] * (255.0 - a) / 255.0));
    }
    return out;
}

int LargestDifference(const Image& a, const Image& b) {
    if (a.rgba.size() != b.rgba.size()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
    return most;
}

class KeyedRender : public qvtest::PluginTest {
protected:
    void SetUp() override {
        if (!std::getenv("FX_DEMO_CLOCK") || !std::getenv("FX_FULL_MAIN"))
            GTEST_SKIP() << "needs FX_DEMO_CLOCK and FX_FULL_MAIN (ctest entries KeyedRender*)";
        PluginTest::SetUp();
        std::string error;
        ASSERT_TRUE(keyHost_.Load(KeyerPath(), &error)) << error;
    }
    void TearDown() override {
        if (!keyHost_.Loaded()) return;
        EXPECT_TRUE(keyHost_.Violations().empty()) << keyHost_.ViolationReport();
        keyHost_.Unload();
        PluginTest::TearDown();
    }

    // The keyer then the effect on each of `inputs`, as a host runs two effects on a layer: the
    // keyer draws the input into a texture of the viewport's size in the host's format, the
    // effect takes it as its input. Premultiplied, bottom-left. With `keyOnly` the keyer's own
    // output instead.
    std::vector<Image> DriveInTurn(const std::vector<Image>& inputs, const Settings& keySettings,
                                   const Settings& effectSettings, unsigned format = 0, bool keyOnly = false) {
        std::vector<Image> out;
        std::string error;
        auto keyer = keyHost_.Instantiate(kW, kH, &error);
        auto effect = Instantiate(kW, kH);
        EXPECT_NE(keyer, nullptr) << error;
        if (!keyer || !effect) return out;
        for (const auto& [name, value] : keySettings) EXPECT_TRUE(keyer->SetParameterFromText(name, value, &error)) << error;
        for (const auto& [name, value] : effectSettings) EXPECT_TRUE(effect->SetParameterFromText(name, value, &error)) << error;
        {
            qvhost::InputTexture input = qvhost::InputTexture::Create(inputs.front(), 0, 0, nullptr, format);
            qvhost::HostFramebuffer keyed = qvhost::HostFramebuffer::Create(kW, kH, format);
            qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(kW, kH, format);
            const FFGLTextureStruct keyedRecord = {kW, kH, kW, kH, keyed.ColorTexture()};
            for (size_t i = 0; i < inputs.size(); ++i) {
                EXPECT_TRUE(input.Upload(inputs[i]));
                const double seconds = i / kFps;
                const double bars = seconds * 120.0 / 240.0;
                const float phase = static_cast<float>(bars - std::floor(bars));
                keyer->SetTime(seconds);
                keyer->SetBeatInfo(120.0f, phase);
                keyed.BindForFrame();
                const FFGLTextureStruct record = input.Record();
                EXPECT_EQ(keyer->ProcessFrame(&record, keyed.Framebuffer()), FF_SUCCESS);
                effect->SetTime(seconds);
                effect->SetBeatInfo(120.0f, phase);
                target.BindForFrame();
                EXPECT_EQ(effect->ProcessFrame(&keyedRecord, target.Framebuffer()), FF_SUCCESS);
                out.push_back(keyOnly ? keyed.ReadImage() : target.ReadImage());
            }
        }
        EXPECT_TRUE(effect->Deinstantiate());
        EXPECT_TRUE(keyer->Deinstantiate());
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        return out;
    }

    // A request run by the render session in this process, on the test's plug-ins and context.
    RenderStatus Render(const RenderRequest& request, std::string* error) {
        qvmedia::RenderCallbacks callbacks;
        callbacks.host = &host_;
        callbacks.keyHost = &keyHost_;
        const RenderStatus status = qvmedia::RunRender(request, callbacks, error);
        qvtesthost::RestoreDefaultState(qvtesthost::HostBindings{});
        return status;
    }

    static RenderRequest AnimatedRequest(const Scratch& dir) {
        RenderRequest request;
        request.input = qvmedia::InputKind::AnimatedSample;
        request.width = kW;
        request.height = kH;
        request.frames = kFrames;
        request.rate = {10, 1};
        request.keyer = KeyerPath();
        request.framesDir = dir / "frames";
        return request;
    }

    static std::vector<qvmedia::ParamSetting> AsParams(const Settings& settings) {
        std::vector<qvmedia::ParamSetting> params;
        for (const auto& [name, value] : settings) params.push_back({name, value, "", false});
        return params;
    }

    qvhost::PluginHost keyHost_;
};

// ---------------------------------------------------------------------------------------
// The chain against the two plug-ins driven in turn

TEST_F(KeyedRender, ChainEqualsThePluginsDrivenInTurn) {
    struct Case {
        const char* name;
        unsigned format;
        Settings effect;
    };
    const Case cases[] = {
        {"8-bit, the performer", 0, {{"Scope", "Person"}}},
        {"half float, the performer, another palette", GL_RGBA16F, {{"Scope", "Person"}, {"Palette", "Night"}}},
        {"8-bit, the whole frame", 0, {{"Scope", "Full Frame"}}},
    };
    const std::vector<Image> inputs = AnimatedInputs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Image> inTurn = DriveInTurn(inputs, {}, c.effect, c.format);
        const std::vector<Image> keyOnly = DriveInTurn(inputs, {}, c.effect, c.format, true);
        ASSERT_EQ(inTurn.size(), static_cast<size_t>(kFrames));
        Scratch dir;
        RenderRequest request = AnimatedRequest(dir);
        request.params = AsParams(c.effect);
        request.hostFormat = c.format == GL_RGBA16F ? qvmedia::HostFormat::Rgba16F : qvmedia::HostFormat::Rgba8;
        std::string error;
        ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;
        const std::vector<Image> session = ReadFrames(dir / "frames", kFrames);
        for (int i = 0; i < kFrames; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(session[i].rgba, qvhost::ToFileLayout(inTurn[i]).rgba) << "the session's frame";
            // On the performer the first frame's alpha is the keyer's (later frames add the
            // effect's own trails of the moving performer).
            if (i > 0 || std::string(c.name).find("performer") == std::string::npos) continue;
            int alphaDifference = 0;
            for (size_t p = 3; p < inTurn[i].rgba.size(); p += 4)
                alphaDifference = std::max(alphaDifference, std::abs(inTurn[i].rgba[p] - keyOnly[i].rgba[p]));
            EXPECT_EQ(alphaDifference, 0) << "the output's alpha is the key";
        }
        EXPECT_NE(inTurn.front().rgba, inTurn.back().rgba) << "the input moves";
    }
}

// qv-render's command line gives the same frames (the keyer named, or found where it is built).
TEST_F(KeyedRender, CommandLineDrawsTheSameFrames) {
    const Settings effect = {{"Scope", "Person"}, {"Palette", "Thermal"}};
    const std::vector<Image> inTurn = DriveInTurn(AnimatedInputs(), {}, effect);
    ASSERT_EQ(inTurn.size(), static_cast<size_t>(kFrames));
    Scratch dir;
    std::vector<std::string> argv = {QV_RENDER_PATH, "--plugin", QV_PLUGIN_PATH, "--sample", "animated", "--size", "64x36",
                                     "--frames", std::to_string(kFrames), "--fps", "10", "--key", "--frames-dir",
                                     dir / "frames", "--no-progress"};
    if (!WithQuorAlpha()) argv.insert(argv.end(), {"--key-plugin", KeyerPath()});
    for (const auto& [name, value] : effect) argv.insert(argv.end(), {"--param", name + "=" + value});
    const RunResult r = RunProgram(argv);
    ASSERT_EQ(r.status, 0) << qvmedia::CommandLine(argv) << "\n" << r.stderrText;
    EXPECT_NE(r.stderrText.find("keyer: " + KeyerPath()), std::string::npos) << r.stderrText;
    const std::vector<Image> written = ReadFrames(dir / "frames", kFrames);
    for (int i = 0; i < kFrames; ++i) EXPECT_EQ(written[i].rgba, qvhost::ToFileLayout(inTurn[i]).rgba) << "frame " << i;
}

// ---------------------------------------------------------------------------------------
// Over the input

TEST_F(KeyedRender, OverInputIsTheChainOverTheUntouchedPicture) {
    Scratch dir;
    const Image picture = OpaquePicture();
    std::string error;
    ASSERT_TRUE(qvtesthost::WritePng(dir / "picture.png", picture, &error)) << error;
    const Settings effect = {{"Scope", "Person"}};
    const std::vector<Image> inTurn = DriveInTurn(std::vector<Image>(kFrames, picture), {}, effect);
    ASSERT_EQ(inTurn.size(), static_cast<size_t>(kFrames));

    RenderRequest request = AnimatedRequest(dir);
    request.input = qvmedia::InputKind::PngFile;
    request.inputPath = dir / "picture.png";
    request.params = AsParams(effect);
    request.overInput = true;
    ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;
    const std::vector<Image> over = ReadFrames(dir / "frames", kFrames);
    const Image bottom = qvhost::ToGlLayout(picture);
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Image expected = qvhost::ToFileLayout(Over(inTurn[i], bottom));
        EXPECT_LE(LargestDifference(over[i], expected), 1);
        // Not the picture alone, not the layer alone: both show.
        EXPECT_GT(LargestDifference(over[i], picture), 8);
        EXPECT_GT(LargestDifference(over[i], qvhost::ToFileLayout(inTurn[i])), 8);
        for (size_t p = 3; p < over[i].rgba.size(); p += 4) ASSERT_EQ(over[i].rgba[p], 255) << "over an opaque picture";
    }
}

// ---------------------------------------------------------------------------------------
// The keyer's controls

TEST_F(KeyedRender, KeyParamReachesTheKeyer) {
    if (WithQuorAlpha()) GTEST_SKIP() << "drives the test keyer's Level";
    const Settings keySettings = {{"Level", "0.05"}};
    const Settings effect = {{"Scope", "Person"}};
    const std::vector<Image> inputs = AnimatedInputs();
    const std::vector<Image> atDefault = DriveInTurn(inputs, {}, effect);
    const std::vector<Image> atLevel = DriveInTurn(inputs, keySettings, effect);
    ASSERT_EQ(atLevel.size(), static_cast<size_t>(kFrames));
    Scratch dir;
    RenderRequest request = AnimatedRequest(dir);
    request.params = AsParams(effect);
    request.keyParams = AsParams(keySettings);
    std::string error;
    ASSERT_EQ(Render(request, &error), RenderStatus::Ok) << error;
    const std::vector<Image> session = ReadFrames(dir / "frames", kFrames);
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(session[i].rgba, qvhost::ToFileLayout(atLevel[i]).rgba) << "frame " << i;
        EXPECT_NE(session[i].rgba, qvhost::ToFileLayout(atDefault[i]).rgba) << "frame " << i << " as without the setting";
    }
}

// ---------------------------------------------------------------------------------------
// Refusals

TEST(KeyedRenderCommandLine, RefusalsNameTheProblem) {
    Scratch dir;
    const std::string out = dir / "out.png";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--key-plugin", dir / "no-such-keyer.so"}, 1, "no keyer at " + (dir / "no-such-keyer.so")},
        {{"--key-plugin", QV_TEST_KEYER_PATH, "--key-param", "No_Such_Knob=1"}, 2, "--key-param No_Such_Knob"},
        {{"--key-plugin", QV_TEST_KEYER_PATH, "--key-param", "Output=Sepia"}, 2, "--key-param Output=Sepia"},
        {{"--key-param", "Level=0.5"}, 2, "goes with --key"},
        {{"--key-plugin", QV_TEST_KEYER_PATH, "--key-param", "Level"}, 2, "bad --key-param \"Level\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {QV_RENDER_PATH, "--sample", "still", "--size", "32x18", "--frames", "1",
                                         "--output", out, "--no-progress"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = RunProgram(argv);
        EXPECT_EQ(r.status, c.exitCode) << qvmedia::CommandLine(argv) << "\n" << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << qvmedia::CommandLine(argv) << "\n" << r.stderrText;
        EXPECT_FALSE(fs::exists(out)) << qvmedia::CommandLine(argv);
    }
}

}  // namespace
