// Proves that instances stacked on layers of one host context are independent: each draws, byte
// for byte, the frames it draws alone under the same host clock, whatever the others' controls
// and viewport sizes and in whichever order the host calls them. Programs, pooled targets and
// everything remembered about them are shared between such instances, so a value one instance
// sent to a shared program must never stand in for the other's.
//
// The frame clock follows the host time only under FX_DEMO_CLOCK, read once per process: ctest
// runs these cases in a process of their own with it set (entry LayeredInstances), and with the
// main pass on the full program (FX_FULL_MAIN), as specialised copies finish building at frames
// that depend on the machine's load.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "tests/gl/gl_fixture.h"

namespace {

constexpr int kFrames = 30;
constexpr double kFps = 30.0;

// One layer: its controls (by name; options by element label) and its viewport.
struct Layer {
    std::string label;
    int width;
    int height;
    std::map<std::string, std::string> controls;
};

// Controls every layer sets, so each of the 22 differs between the layers below.
const Layer kWaterPerson{"water person", 96, 54,
                         {{"Palette", "Thermal"}, {"Blur", "2"}, {"Contrast", "0.7"}, {"Grain", "0.3"},
                          {"Gradient", "0.2"}, {"Volume_3D", "0.4"}, {"Mix", "0.9"}, {"Motion_Mode", "No Motion"},
                          {"Motion", "0.8"}, {"Motion_Sens", "0.5"}, {"Motion_Decay", "0.9"}, {"Studio_3D", "0"},
                          {"Debris", "1"}, {"Collide", "1"}, {"Ground", "1"}, {"Material", "Water"},
                          {"Edge_Smooth", "0.8"}, {"Scope", "Person"}, {"Mask_Source", "Alpha (QuorAlpha)"},
                          {"Luma_Key", "0.1"}, {"Inertia", "1"}, {"Render_Scale", "Full"}}};
const Layer kSparksReveal{"sparks reveal", 96, 54,
                          {{"Palette", "Night"}, {"Blur", "0"}, {"Contrast", "0.4"}, {"Grain", "0"},
                           {"Gradient", "0.6"}, {"Volume_3D", "0"}, {"Mix", "1"}, {"Motion_Mode", "Motion"},
                           {"Motion", "1"}, {"Motion_Sens", "0.8"}, {"Motion_Decay", "0.95"}, {"Studio_3D", "0.6"},
                           {"Debris", "0.2"}, {"Collide", "0.5"}, {"Ground", "0"}, {"Material", "Sparks"},
                           {"Edge_Smooth", "0.3"}, {"Scope", "Person"}, {"Mask_Source", "Luma Key"},
                           {"Luma_Key", "0.3"}, {"Inertia", "0"}, {"Render_Scale", "Full"}}};
const Layer kGasFireWide{"gas fire wide", 112, 48,
                         {{"Palette", "Crowd Heat"}, {"Blur", "5"}, {"Contrast", "0.5"}, {"Grain", "0.6"},
                          {"Gradient", "0.4"}, {"Volume_3D", "1"}, {"Mix", "0.6"}, {"Motion_Mode", "No Motion"},
                          {"Motion", "0.5"}, {"Motion_Sens", "0.3"}, {"Motion_Decay", "0.8"}, {"Studio_3D", "1"},
                          {"Debris", "0.7"}, {"Collide", "0"}, {"Ground", "1"}, {"Material", "Gas Fire"},
                          {"Edge_Smooth", "1"}, {"Scope", "Person"}, {"Mask_Source", "Alpha (QuorAlpha)"},
                          {"Luma_Key", "0.5"}, {"Inertia", "2"}, {"Render_Scale", "50%"}}};
const Layer kDigitalSquare{"digital square", 64, 64,
                           {{"Palette", "Infra"}, {"Blur", "1"}, {"Contrast", "1"}, {"Grain", "0.1"},
                            {"Gradient", "0"}, {"Volume_3D", "0.2"}, {"Mix", "1"}, {"Motion_Mode", "Motion"},
                            {"Motion", "0.4"}, {"Motion_Sens", "0.6"}, {"Motion_Decay", "0.5"}, {"Studio_3D", "0.3"},
                            {"Debris", "0.5"}, {"Collide", "1"}, {"Ground", "0"}, {"Material", "Digital"},
                            {"Edge_Smooth", "0"}, {"Scope", "Full Frame"}, {"Mask_Source", "Alpha (QuorAlpha)"},
                            {"Luma_Key", "0.2"}, {"Inertia", "0.5"}, {"Render_Scale", "Full"}}};

using Frames = std::vector<std::vector<uint8_t>>;

class LayeredInstances : public qvtest::PluginTest {
protected:
    struct Running {
        const Layer* layer;
        std::unique_ptr<qvhost::PluginInstance> instance;
        qvhost::InputTexture input;
        qvhost::HostFramebuffer target;
        Frames frames;
    };

    void SetUp() override {
        qvtest::PluginTest::SetUp();
        if (!std::getenv("FX_DEMO_CLOCK") || !std::getenv("FX_FULL_MAIN"))
            GTEST_SKIP() << "needs FX_DEMO_CLOCK and FX_FULL_MAIN (ctest entry LayeredInstances)";
        ASSERT_EQ(host_.ParameterCount(), 22u);
    }

    Running Start(const Layer& layer) {
        Running run{&layer, Instantiate(layer.width, layer.height), {}, {}, {}};
        EXPECT_NE(run.instance, nullptr) << layer.label;
        if (!run.instance)
            return run;
        EXPECT_EQ(layer.controls.size(), 22u) << layer.label << " sets every control";
        for (const auto& [name, value] : layer.controls) {
            std::string error;
            EXPECT_TRUE(run.instance->SetParameterFromText(name, value, &error)) << layer.label << ": " << error;
        }
        run.input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(layer.width, layer.height, 0, kFps));
        run.target = qvhost::HostFramebuffer::Create(layer.width, layer.height);
        return run;
    }

    // Frame k of one layer: the sample's frame k at host time k / fps, into the layer's own target.
    static void DrawFrame(Running& run, int k) {
        if (!run.instance)
            return;
        const Layer& layer = *run.layer;
        ASSERT_TRUE(run.input.Upload(qvtesthost::MakeAnimatedSample(layer.width, layer.height, k, kFps)));
        ASSERT_TRUE(run.instance->SetTime(k / kFps));
        run.target.Clear(0, 0, 0, 0);
        ASSERT_TRUE(run.instance->ProcessFrame(run.input, run.target)) << layer.label << " frame " << k;
        run.frames.push_back(run.target.ReadRGBA8());
    }

    const Frames& Alone(const Layer& layer) {
        auto found = alone_.find(layer.label);
        if (found != alone_.end())
            return found->second;
        Running run = Start(layer);
        for (int k = 0; k < kFrames; ++k)
            DrawFrame(run, k);
        run.instance.reset();
        return alone_[layer.label] = std::move(run.frames);
    }

    // The layers drawn together, each frame calling them in the given order; every layer's frames
    // must equal its frames alone.
    void ExpectSameAsAlone(const std::vector<const Layer*>& order) {
        std::vector<Frames> expected;
        for (const Layer* layer : order)
            expected.push_back(Alone(*layer));
        std::vector<Running> runs;
        for (const Layer* layer : order)
            runs.push_back(Start(*layer));
        for (int k = 0; k < kFrames; ++k)
            for (Running& run : runs)
                DrawFrame(run, k);
        std::string together;
        for (const Layer* layer : order)
            together += (together.empty() ? "" : ", ") + layer->label;
        for (size_t i = 0; i < runs.size(); ++i) {
            ASSERT_EQ(runs[i].frames.size(), expected[i].size());
            for (int k = 0; k < kFrames; ++k) {
                const auto& got = runs[i].frames[k];
                const auto& want = expected[i][k];
                size_t differing = 0;
                int worst = 0;
                for (size_t b = 0; b < got.size() && b < want.size(); ++b)
                    if (got[b] != want[b]) {
                        ++differing;
                        worst = std::max(worst, std::abs(int(got[b]) - int(want[b])));
                    }
                EXPECT_EQ(differing, 0u) << runs[i].layer->label << " drawn with [" << together << "], frame " << k
                                         << ": " << differing << " bytes differ from it alone, by up to " << worst;
                if (differing != 0)
                    break;  // one report per layer
            }
        }
    }

    std::map<std::string, Frames> alone_;
};

TEST_F(LayeredInstances, TwoLayersDrawAsAloneInEitherOrder) {
    const std::vector<std::vector<const Layer*>> orders = {
        {&kWaterPerson, &kSparksReveal}, {&kSparksReveal, &kWaterPerson},    // same size
        {&kWaterPerson, &kGasFireWide},  {&kGasFireWide, &kWaterPerson},     // other size and scale
        {&kSparksReveal, &kDigitalSquare}, {&kDigitalSquare, &kSparksReveal},
    };
    for (const auto& order : orders)
        ExpectSameAsAlone(order);
}

TEST_F(LayeredInstances, ThreeLayersDrawAsAloneInEitherOrder) {
    ExpectSameAsAlone({&kWaterPerson, &kGasFireWide, &kDigitalSquare});
    ExpectSameAsAlone({&kDigitalSquare, &kGasFireWide, &kWaterPerson});
}

// The same layer twice: the two instances share every program and pooled target.
TEST_F(LayeredInstances, TwoLayersWithTheSameControlsDrawAsAlone) {
    ExpectSameAsAlone({&kGasFireWide, &kGasFireWide});
}

}  // namespace
