// Debris through plugMain: switched off (Material "None" or Debris at 0.001) it neither draws
// nor creates anything; a debris frame without living pieces shows the effect output; long
// runs with the material cycling keep valid pixels, the host state and a steady GL object
// count, release everything at de-instantiation and repeat exactly for the same input.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "testhost/gl_census.h"
#include "testhost/sample_picture.h"
#include "tests/case_names.h"
#include "tests/gl/gl_fixture.h"

namespace {

// The analysis fields are 480 wide whatever the output, and their height follows the
// output's aspect: the long runs use a wide, low output to keep them cheap on llvmpipe.
struct Size {
    int width, height;
};
constexpr Size kPicture{96, 27};
constexpr Size kWide{160, 20};

const char* const kMaterials[] = {"Auto",  "Fragment", "Solid",  "Leaf Paper", "Water", "Viscous",
                                  "Gas Fire", "Light", "Sparks", "Sand Dust",  "Digital"};

class DebrisEndToEnd : public qvtest::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        input_ = qvhost::InputTexture::Create(qvtesthost::MakeSamplePicture(kPicture.width, kPicture.height));
        ASSERT_TRUE(input_.Valid());
    }
    void TearDown() override {
        input_.Destroy();
        PluginTest::TearDown();
    }

    std::unique_ptr<qvhost::PluginInstance> Make(const std::string& material, float debris, Size size = kPicture) {
        auto instance = Instantiate(size.width, size.height);
        if (!instance)
            return nullptr;
        std::string error;
        EXPECT_TRUE(instance->SetParameter("Material", material, &error)) << error;
        EXPECT_TRUE(instance->SetParameter("Debris", debris));
        EXPECT_TRUE(instance->SetParameter("Grain", 0.0f));
        // Pieces break off the keyed performer's outline; a full-frame mask has none.
        EXPECT_TRUE(instance->SetParameter("Scope", std::string("Person"), &error)) << error;
        return instance;
    }

    // `frames` frames at 60 Hz host time; the pixels of the last one.
    std::vector<uint8_t> Run(qvhost::PluginInstance& instance, int frames, const qvhost::InputTexture& input) {
        auto target = qvhost::HostFramebuffer::Create(kPicture.width, kPicture.height);
        for (int f = 0; f < frames; ++f) {
            instance.SetTime(f / 60.0);
            EXPECT_TRUE(instance.ProcessFrame(input, target));
        }
        return target.ReadRGBA8();
    }

    qvhost::InputTexture input_;
};

struct OffCase {
    const char* label;
    const char* material;
    float debris;
};
void PrintTo(const OffCase& c, std::ostream* os) { *os << c.label; }

class DebrisOff : public DebrisEndToEnd, public ::testing::WithParamInterface<OffCase> {};

TEST_P(DebrisOff, DrawsAndCreatesNothing) {
    const OffCase& c = GetParam();
    std::vector<uint8_t> reference;
    int referenceObjects = 0;
    {
        auto instance = Make("None", 0.35f);
        ASSERT_NE(instance, nullptr);
        reference = Run(*instance, 3, input_);
        referenceObjects = qvtest::LiveGLObjects();
    }
    auto instance = Make(c.material, c.debris);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Run(*instance, 3, input_), reference);
    EXPECT_EQ(qvtest::LiveGLObjects(), referenceObjects) << "debris objects were made";
}

INSTANTIATE_TEST_SUITE_P(Debris, DebrisOff,
                         ::testing::Values(OffCase{"None with Debris 1", "None", 1.0f},
                                           OffCase{"Gas Fire at Debris 0.001", "Gas Fire", 0.001f},
                                           OffCase{"Digital at Debris 0", "Digital", 0.0f}),
                         qvtest::LabelName());

// A still picture gives no motion, so no piece is born: the debris frame is the effect output.
TEST_F(DebrisEndToEnd, DebrisFrameWithoutPiecesShowsTheEffectOutput) {
    std::vector<uint8_t> direct, debris;
    {
        auto instance = Make("None", 1.0f);
        ASSERT_NE(instance, nullptr);
        direct = Run(*instance, 4, input_);
    }
    const int before = qvtest::LiveGLObjects();
    {
        auto instance = Make("Gas Fire", 1.0f);
        ASSERT_NE(instance, nullptr);
        debris = Run(*instance, 4, input_);
        EXPECT_GT(qvtest::LiveGLObjects(), before) << "no debris resources were made";
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before) << "debris objects outlived the instance";
    ASSERT_EQ(direct.size(), debris.size());
    int worst = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        worst = std::max(worst, std::abs(int(direct[i]) - int(debris[i])));
    EXPECT_LE(worst, 1);
}

// A performer who moves: the picture slides sideways and back.
std::vector<qvhost::InputTexture> MovingInputs(Size size) {
    std::vector<qvhost::InputTexture> inputs;
    const int width = size.width, height = size.height;
    const qvhost::Image base = qvtesthost::MakeSamplePicture(width, height);
    for (int shift = -4; shift <= 4; shift += 2) {
        qvhost::Image moved(width, height, base.alpha, base.origin);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int from = std::clamp(x - shift, 0, width - 1);
                std::copy(base.At(from, y), base.At(from, y) + 4, moved.At(x, y));
            }
        inputs.push_back(qvhost::InputTexture::Create(moved));
    }
    return inputs;
}

// Cycles through every material while the input moves; checks pixels, objects and state.
std::vector<uint8_t> CycleMaterials(qvhost::PluginInstance& instance, const std::vector<qvhost::InputTexture>& inputs,
                                    int frames, qvtesthost::GLObjectChange* afterWarmUp = nullptr) {
    qvtesthost::GLObjectWatch objects;
    auto target = qvhost::HostFramebuffer::Create(inputs[0].Width(), inputs[0].Height());
    std::string error;
    for (int f = 0; f < frames; ++f) {
        if (f % 20 == 0) {
            EXPECT_TRUE(instance.SetParameter("Material", kMaterials[(f / 20) % std::size(kMaterials)], &error))
                << error;
        }
        const size_t phase = static_cast<size_t>(f) % (2 * inputs.size() - 2);
        const size_t which = phase < inputs.size() ? phase : 2 * inputs.size() - 2 - phase;
        instance.SetTime(f / 60.0);
        EXPECT_TRUE(instance.ProcessFrame(inputs[which], target));
        if (f % 50 == 49) {
            const std::vector<uint8_t> pixels = target.ReadRGBA8();
            int invalid = 0;
            for (size_t p = 0; p < pixels.size(); p += 4)
                for (int c = 0; c < 3; ++c)
                    invalid += pixels[p + c] > pixels[p + 3];
            EXPECT_EQ(invalid, 0) << "colours above alpha in frame " << f;
        }
        // Each material's copy of the draw program is built the first time it holds: steady
        // from the second round of materials on.
        if (f == 20 * static_cast<int>(std::size(kMaterials)))
            objects.Begin();
    }
    if (afterWarmUp)
        *afterWarmUp = objects.End();
    return target.ReadRGBA8();
}

TEST_F(DebrisEndToEnd, SixHundredFramesOfCyclingMaterialsStayValidAndSteady) {
    const std::vector<qvhost::InputTexture> inputs = MovingInputs(kWide);
    const int before = qvtest::LiveGLObjects();
    auto instance = Make("Auto", 1.0f, kWide);
    ASSERT_NE(instance, nullptr);
    qvtesthost::GLObjectChange afterWarmUp;
    CycleMaterials(*instance, inputs, 600, &afterWarmUp);
    // Programs still building in the background at warm-up may drop their shader objects
    // when done; nothing may be made.
    EXPECT_LE(afterWarmUp.liveDelta, 0) << afterWarmUp.detail;
    if (afterWarmUp.namesIssued >= 0) {
        EXPECT_EQ(afterWarmUp.namesIssued, 0) << "GL objects made after warm-up: " << afterWarmUp.detail;
    }
    ASSERT_TRUE(instance->Deinstantiate());
    EXPECT_EQ(qvtest::LiveGLObjects(), before) << "objects left after de-instantiation";
}

TEST_F(DebrisEndToEnd, SameInputAndClockGiveTheSamePicture) {
    const std::vector<qvhost::InputTexture> inputs = MovingInputs(kWide);
    std::vector<uint8_t> last[2];
    for (auto& pixels : last) {
        auto instance = Make("Sparks", 1.0f, kWide);
        ASSERT_NE(instance, nullptr);
        pixels = CycleMaterials(*instance, inputs, 60);
    }
    EXPECT_EQ(last[0], last[1]);
}

// Pixels that no input frame covers (with a margin of two pixels): the performer's
// silhouette never reaches them, so whatever shows there was thrown off by debris.
std::vector<bool> OutsideSilhouette(const std::vector<qvhost::InputTexture>& inputs) {
    const int kWidth = kPicture.width, kHeight = kPicture.height;
    std::vector<bool> outside(static_cast<size_t>(kWidth) * kHeight, true);
    for (const qvhost::InputTexture& input : inputs) {
        const std::vector<uint8_t> texels = qvhost::ReadTextureRGBA8(input.Name());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (texels[(static_cast<size_t>(y) * kWidth + x) * 4 + 3] == 0)
                    continue;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight)
                            outside[static_cast<size_t>(ny) * kWidth + nx] = false;
                    }
            }
    }
    return outside;
}

// The most visible pixels outside the silhouette over the first second of movement.
int VisibleOutside(qvhost::PluginInstance& instance, const std::vector<qvhost::InputTexture>& inputs) {
    const std::vector<bool> outside = OutsideSilhouette(inputs);
    auto target = qvhost::HostFramebuffer::Create(kPicture.width, kPicture.height);
    int best = 0;
    for (int f = 0; f < 60; ++f) {
        const size_t phase = static_cast<size_t>(f) % (2 * inputs.size() - 2);
        instance.SetTime(f / 60.0);
        EXPECT_TRUE(instance.ProcessFrame(inputs[phase < inputs.size() ? phase : 2 * inputs.size() - 2 - phase], target));
        const std::vector<uint8_t> pixels = target.ReadRGBA8();
        int visible = 0;
        for (size_t p = 0; p < outside.size(); ++p)
            visible += outside[p] && pixels[p * 4 + 3] > 25;
        best = std::max(best, visible);
    }
    return best;
}

TEST_F(DebrisEndToEnd, MovingPerformerThrowsVisiblePiecesOnlyWithAMaterial) {
    const std::vector<qvhost::InputTexture> inputs = MovingInputs(kPicture);
    auto gasFire = Make("Gas Fire", 1.0f);
    ASSERT_NE(gasFire, nullptr);
    EXPECT_GT(VisibleOutside(*gasFire, inputs), 0) << "no piece left the silhouette";
    gasFire.reset();
    auto none = Make("None", 1.0f);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(VisibleOutside(*none, inputs), 0);
}

// A render-size change in the middle of a debris run swaps the effect target only.
TEST_F(DebrisEndToEnd, RenderScaleChangesDuringDebris) {
    auto instance = Make("Sparks", 1.0f, kWide);
    ASSERT_NE(instance, nullptr);
    std::string error;
    const std::vector<qvhost::InputTexture> inputs = MovingInputs(kWide);
    auto target = qvhost::HostFramebuffer::Create(kWide.width, kWide.height);
    for (int f = 0; f < 12; ++f) {
        if (f % 4 == 0) {
            ASSERT_TRUE(instance->SetParameter("Render_Scale", std::string(f % 8 ? "50%" : "Full"), &error))
                << error;
        }
        instance->SetTime(f / 60.0);
        EXPECT_TRUE(instance->ProcessFrame(inputs[f % inputs.size()], target));
    }
    const std::vector<uint8_t> pixels = target.ReadRGBA8();
    int covered = 0;
    for (size_t p = 3; p < pixels.size(); p += 4)
        covered += pixels[p] > 0;
    EXPECT_GT(covered, 0);
}

}  // namespace
