// Specialised main programs draw the same pictures as the full program: for a table of control
// states, frames of the moving animated sample from an instance that specialises equal those of an
// instance kept on the full program (FX_FULL_MAIN=1) within one 8-bit step, and the specialised
// instance really draws with a copy (with inertia on, the pair the reach tiles choose from: the
// inertia copy while a tile is marked, the copy without it while none is). Toggling Studio 3D keeps
// every frame equal and creates no GL object once the copies exist. A copy that does not build leaves the full program drawing. The
// inertia reach tiles leave unmarked only pixels the nine taps would not displace at all, and the taps'
// two-channel copy of the displacement draws the same pictures as the physics field.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/main_variants.h"
#include "gl/binding_guards.h"
#include "shaders/physics_shaders.h"
#include "shell/program_cache.h"
#include "testhost/animated_sample.h"
#include "tests/gl/analysis_support.h"
#include "tests/gl/in_process_instance.h"

namespace {

using qvtest::InProcessInstance;

constexpr int kW = 160, kH = 90;
constexpr double kFps = 30.0;

struct Control {
    const char* name;
    float value;
};

// Two instances fed the same frames: one on the full program, one free to specialise.
class MainVariants : public qvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        objectsBefore_ = qvtest::LiveGLObjects();
        setenv("FX_FULL_MAIN", "1", 1);
        full_ = std::make_unique<InProcessInstance>(kW, kH);
        unsetenv("FX_FULL_MAIN");
        special_ = std::make_unique<InProcessInstance>(kW, kH);
        fullTarget_ = qvhost::HostFramebuffer::Create(kW, kH);
        specialTarget_ = qvhost::HostFramebuffer::Create(kW, kH);
        // Grain follows the frame clock, which each instance keeps for itself.
        SetBoth("Grain", 0.0f);
    }
    void TearDown() override {
        full_.reset();
        special_.reset();
        fullTarget_.Destroy();
        specialTarget_.Destroy();
        EXPECT_EQ(qvtest::LiveGLObjects(), objectsBefore_) << "GL objects left behind";
        GLTest::TearDown();
    }

    void SetBoth(const char* name, float value) {
        full_->Set(name, value);
        special_->Set(name, value);
    }

    // Frame n (or a fixed picture) of the animated sample through both; the largest channel
    // difference of the outputs.
    int FrameDifference(int n, int pictureFrame = -1, GLint wrap = GL_CLAMP_TO_EDGE) {
        qvhost::Image picture = qvtesthost::MakeAnimatedSample(kW, kH, pictureFrame < 0 ? n : pictureFrame, kFps);
        if (wrap == GL_REPEAT) {
            // A white first row and column: reads past the opposite edges would wrap onto them.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (x == 0 || y == 0)
                        std::fill_n(&picture.rgba[(size_t(y) * kW + x) * 4], 4, uint8_t(255));
        }
        auto input = qvhost::InputTexture::Create(picture);
        glBindTexture(GL_TEXTURE_2D, input.Name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        full_->SetTime(n / kFps);
        special_->SetTime(n / kFps);
        EXPECT_TRUE(full_->Frame(input.Name(), kW, kH, fullTarget_));
        EXPECT_TRUE(special_->Frame(input.Name(), kW, kH, specialTarget_));
        const std::vector<uint8_t> a = fullTarget_.ReadRGBA8();
        const std::vector<uint8_t> b = specialTarget_.ReadRGBA8();
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }

    bool SpecialDrewWithACopy() const {
        return special_->Effect()->LastMainProgram() != special_->Effect()->GetMainShader().Program();
    }

    std::unique_ptr<InProcessInstance> full_, special_;
    qvhost::HostFramebuffer fullTarget_, specialTarget_;
    int objectsBefore_ = 0;
};

TEST_F(MainVariants, SpecialisedFramesEqualTheFullProgramsForEveryControlState) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    struct State {
        const char* label;
        std::vector<Control> controls;
        bool withInertia;
        int stillPicture = -1;  // a fixed frame of the sample instead of the moving one
        GLint wrap = GL_CLAMP_TO_EDGE;  // of the input texture
    };
    const State states[] = {
        {"defaults", {}, true},
        {"defaults, still picture", {}, true, 20},
        // Reads past the edge of a repeating texture wrap around: the copy keeps the edge guard.
        {"defaults, repeating input texture", {}, true, -1, GL_REPEAT},
        {"Studio_3D on", {{"Studio_3D", 0.8f}}, true},
        {"Motion_Mode Motion", {{"Motion_Mode", 1.0f}}, true},
        {"Inertia 0", {{"Inertia", 0.0f}}, false},
        {"Inertia 2, person scope", {{"Inertia", 2.0f}, {"Scope", 1.0f}}, true},
        {"Render_Scale 50%", {{"Render_Scale", 3.0f}}, true},
        {"Palette Night, Volume_3D", {{"Palette", 3.0f}, {"Volume_3D", 0.7f}}, true},
    };
    for (const State& state : states) {
        TearDown();
        SetUp();
        for (const Control& c : state.controls)
            SetBoth(c.name, c.value);
        // The arm moves during the first seconds of the sample; the copies draw once the state
        // has held half a second.
        bool pair = false;
        for (int n = 15; n < 35; ++n) {
            EXPECT_LE(FrameDifference(n, state.stillPicture, state.wrap), 1) << state.label << ", frame " << n;
            EXPECT_EQ(full_->Effect()->LastMainProgram(), full_->Effect()->GetMainShader().Program());
            pair |= special_->Effect()->LastMainDrewPair();
        }
        EXPECT_TRUE(SpecialDrewWithACopy()) << state.label;
        // With inertia on, the reach tiles choose between the inertia copy and the one without.
        EXPECT_EQ(pair, state.withInertia) << state.label;
    }
}

TEST_F(MainVariants, TogglingStudio3DKeepsTheEffectAndCreatesNothingOnceTheCopiesExist) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    // Each state held until its copies draw, then toggled every frame: each frame draws with the
    // copies of its state at once.
    int n = 0;
    for (const float studio : {0.9f, 0.0f}) {
        SetBoth("Studio_3D", studio);
        for (int k = 0; k < 20; ++k, ++n)
            EXPECT_LE(FrameDifference(10 + n), 1) << "frame " << n;
        EXPECT_TRUE(SpecialDrewWithACopy());
    }
    const int objectsWithBoth = qvtest::LiveGLObjects();
    for (int k = 0; k < 20; ++k, ++n) {
        SetBoth("Studio_3D", k % 2 ? 0.0f : 0.9f);
        EXPECT_LE(FrameDifference(10 + n), 1) << "frame " << n;
        EXPECT_TRUE(SpecialDrewWithACopy()) << "frame " << n;
    }
    // Per Studio 3D state, the copy with inertia and the one without for frames with no marked tile.
    EXPECT_EQ(special_->Effect()->GetMainVariants().Count(), 4u);
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsWithBoth);
}

// A control turned live: the frames right after the change draw with the full program, the copies
// of the new key are built once it has held a quarter of a second and draw from half a second on
// (host time), also while a slider keeps moving inside that key (every Volume 3D above 0 picks the
// same copy) and while the host plays backwards; a key whose copies were built before draws with
// them again from its first frame.
TEST_F(MainVariants, ANewKeyDrawsWithTheFullProgramUntilItHasHeld) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    const FXBase& effect = *special_->Effect();
    const GLuint full = effect.GetMainShader().Program();
    int n = 0;
    for (int k = 0; k < 20; ++k, ++n)
        FrameDifference(n);
    ASSERT_TRUE(SpecialDrewWithACopy()) << "the starting state's copies did not draw";
    const size_t startingCopies = effect.GetMainVariants().Count();

    // Volume_3D moving every frame (30 fps) from frame 1, the host clock running backwards from
    // frame 12: built from 0.25 s (frame 9 on), drawn from 0.5 s (frame 16).
    for (int k = 1; k <= 24; ++k) {
        SetBoth("Volume_3D", 0.03f * k);
        n += k < 12 ? 1 : -1;
        EXPECT_LE(FrameDifference(n), 1) << "drag frame " << k;
        if (k <= 14) {
            EXPECT_EQ(effect.LastMainProgram(), full) << "drag frame " << k;
        }
        if (k <= 8) {
            EXPECT_EQ(effect.GetMainVariants().Count(), startingCopies) << "drag frame " << k;
        }
        if (k >= 17) {
            EXPECT_TRUE(effect.LastMainDrewPair()) << "drag frame " << k;
        }
    }
    EXPECT_EQ(effect.GetMainVariants().Count(), startingCopies + 2);

    // Back to the starting state: its copies draw at once.
    SetBoth("Volume_3D", 0.0f);
    EXPECT_LE(FrameDifference(++n), 1);
    EXPECT_TRUE(effect.LastMainDrewPair());
}

// Option values a host sends between elements (automation ramps) select the element the shader
// rounds them to: they share that element's copy instead of filling the cache, and draw the same.
TEST_F(MainVariants, OptionValuesBetweenElementsShareTheElementsCopy) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    SetBoth("Palette", 1.0f);
    for (int n = 0; n < 40 && !special_->Effect()->LastMainDrewPair(); ++n)
        EXPECT_LE(FrameDifference(20, 20), 1);
    ASSERT_TRUE(special_->Effect()->LastMainDrewPair()) << "the copies of Thermal were not built";
    const size_t copies = special_->Effect()->GetMainVariants().Count();
    for (const float value : {1.2f, 1.4f, 1.45f, 0.5f, 0.9f}) {
        SetBoth("Palette", value);
        EXPECT_LE(FrameDifference(20, 20), 1) << "Palette " << value;
        EXPECT_TRUE(SpecialDrewWithACopy()) << "Palette " << value;
        EXPECT_EQ(special_->Effect()->GetMainVariants().Count(), copies) << "Palette " << value;
    }
    // 1.6 rounds to the next element: a copy of its own, drawing what the full program draws.
    SetBoth("Palette", 1.6f);
    for (int n = 0; n < 40; ++n)
        EXPECT_LE(FrameDifference(20, 20), 1) << "Palette 1.6, frame " << n;
    EXPECT_GT(special_->Effect()->GetMainVariants().Count(), copies);
}

// The input edge guard stops reads at the outermost texel centres on all four sides: a repeating
// host texture gives the same picture as one that clamps to its edge, also along the left and
// bottom edges, where the blur's taps reach past the picture.
TEST_F(MainVariants, RepeatingAndClampedInputsGiveTheSamePicture) {
    qvhost::Image picture = qvtesthost::MakeAnimatedSample(kW, kH, 20, kFps);
    // A white last row and column: reads past the left or bottom edge would wrap onto them.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (x == kW - 1 || y == kH - 1)
                std::fill_n(&picture.rgba[(size_t(y) * kW + x) * 4], 4, uint8_t(255));
    std::vector<uint8_t> frames[2];
    int k = 0;
    for (const GLint wrap : {GL_CLAMP_TO_EDGE, GL_REPEAT}) {
        auto input = qvhost::InputTexture::Create(picture);
        glBindTexture(GL_TEXTURE_2D, input.Name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        full_->SetTime(1.0);
        ASSERT_TRUE(full_->Frame(input.Name(), kW, kH, fullTarget_));
        frames[k++] = fullTarget_.ReadRGBA8();
    }
    int most = 0, where = -1;
    for (size_t i = 0; i < frames[0].size(); ++i)
        if (std::abs(int(frames[0][i]) - int(frames[1][i])) > most) {
            most = std::abs(int(frames[0][i]) - int(frames[1][i]));
            where = int(i / 4);
        }
    EXPECT_LE(most, 1) << "at pixel (" << where % kW << ", " << where / kW << ")";
}

// Without a copy built, or when the copy fails, the full program draws: a broken text never
// reaches a frame.
TEST_F(MainVariants, ACopyThatDoesNotBuildLeavesTheFullProgramDrawing) {
    MainProgramVariants variants;
    variants.Configure("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                       "#version 410 core\nout vec4 fragColor;\n#define FX_MAKE_3D 1\nvoid main() { fragColor = nope; }\n",
                       true);
    MainVariantKey key;
    key.switches.studio3D = false;
    for (int frame = 0; frame < 3; ++frame) {
        BuildBudget budget;
        EXPECT_EQ(variants.Find(key, 1.0, 1.0, budget), nullptr);
    }
    EXPECT_EQ(variants.Count(), 1u);
    variants.Release();

    MainProgramVariants off;
    off.Configure("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                  "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n", false);
    BuildBudget budget;
    EXPECT_EQ(off.Find(key, 1.0, 1.0, budget), nullptr);
    EXPECT_EQ(off.Count(), 0u);
}

// When the cap is reached, the copy used longest ago makes room, and its GL program is deleted;
// the copies in use stay. The number of programs (and so the memory) stays bounded.
TEST_F(MainVariants, TheLeastRecentlyUsedCopyMakesRoomAtTheCap) {
    const int objectsBefore = qvtest::LiveGLObjects();
    MainProgramVariants variants;
    variants.Configure("#version 410 core\nlayout( location = 0 ) in vec4 p;\nvoid main() { gl_Position = p; }\n",
                       "#version 410 core\nout vec4 fragColor;\nuniform float level;\nvoid main() { fragColor = vec4( level ); }\n",
                       true);
    const auto keyOf = [](int k) {
        MainVariantKey key;
        key.folded.push_back({"level", float(k) / 1024.0f});
        return key;
    };
    const auto build = [&](int k) -> GLuint {
        for (int poll = 0; poll < 2000; ++poll) {
            BuildBudget budget;
            if (ShaderProgram* program = variants.Find(keyOf(k), 1.0, 1.0, budget))
                return program->Program();
            glFinish();
        }
        return 0;
    };
    const int cap = int(MainProgramVariants::kMaxVariants);
    const GLuint first = build(0);
    ASSERT_NE(first, 0u);
    for (int k = 1; k < cap; ++k)
        ASSERT_NE(build(k), 0u) << "copy " << k;
    EXPECT_EQ(build(0), first);  // used again: now the most recent
    ASSERT_NE(build(cap), 0u);   // one more: copy 1, the least recently used, goes
    EXPECT_EQ(variants.Count(), size_t(cap));
    EXPECT_TRUE(glIsProgram(first));
    EXPECT_EQ(build(0), first) << "the copy in use was evicted";
    for (int k = cap + 1; k < cap + 8; ++k)
        ASSERT_NE(build(k), 0u) << "copy " << k;
    EXPECT_EQ(variants.Count(), size_t(cap));
    const int objectsAtCap = qvtest::LiveGLObjects();
    for (int k = cap + 8; k < cap + 40; ++k)
        ASSERT_NE(build(k), 0u) << "copy " << k;
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsAtCap) << "evicted programs must be deleted";
    variants.Release();
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsBefore);
}

// Layers with the same controls and clock reach each hold in the same frame: the second joins the
// builds the first started, so two layers hold as many programs in the cache as one, and draw with
// the same copies.
class SharedCopies : public qvtest::GLTest {};

TEST_F(SharedCopies, TwoLayersWithTheSameControlsBuildEachCopyOnce) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    constexpr int kSmallW = 240, kSmallH = 8;
    auto target = qvhost::HostFramebuffer::Create(kSmallW, kSmallH);
    auto input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kSmallW, kSmallH, 20, kFps));
    ProgramCache& cache = ProgramCache::Instance();
    const size_t entriesBefore = cache.EntryCount();
    // The entries `layers` instances hold once a new state's copies draw in all of them.
    const auto entriesOf = [&](int layers) -> size_t {
        std::vector<std::unique_ptr<InProcessInstance>> instances;
        for (int k = 0; k < layers; ++k) {
            instances.push_back(std::make_unique<InProcessInstance>(kSmallW, kSmallH));
            instances.back()->Set("Palette", 2.0f);
        }
        for (int n = 0; n < 24; ++n) {
            for (auto& instance : instances) {
                instance->SetTime(n / kFps);
                EXPECT_TRUE(instance->Frame(input.Name(), kSmallW, kSmallH, target));
            }
        }
        for (auto& instance : instances) {
            EXPECT_TRUE(instance->Effect()->LastMainDrewPair()) << layers << " layers";
            EXPECT_EQ(instance->Effect()->LastMainProgram(), instances[0]->Effect()->LastMainProgram());
        }
        return cache.EntryCount() - entriesBefore;
    };
    const size_t one = entriesOf(1);
    EXPECT_EQ(cache.EntryCount(), entriesBefore);
    EXPECT_EQ(entriesOf(2), one);
    target.Destroy();
}

// The debris material's copy holds on the material alone: with Debris moved by an LFO every frame
// and the host playing backwards, the copy draws from 0.5 s of host time on (frame 15 at 30 fps).
TEST_F(SharedCopies, DebrisUnderAnLfoGetsItsMaterialsCopy) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    constexpr int kSmallW = 240, kSmallH = 8;
    auto target = qvhost::HostFramebuffer::Create(kSmallW, kSmallH);
    auto input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kSmallW, kSmallH, 20, kFps));
    InProcessInstance instance(kSmallW, kSmallH);
    instance.Set("Material", 7.0f);  // "Gas Fire"
    std::string drawn;
    for (int n = 0; n < 24; ++n) {
        instance.Set("Debris", 0.6f + 0.3f * float(std::sin(n * 0.7)));
        instance.SetTime(100.0 - n / kFps);
        EXPECT_TRUE(instance.Frame(input.Name(), kSmallW, kSmallH, target));
        drawn += instance.Effect()->GetDebris().LastDrawUsedMaterialCopy() ? '#' : '.';
    }
    // Held 0.5 s at frame 15; one frame either way for the sum of thirtieths.
    EXPECT_EQ(drawn.substr(0, 15), std::string(15, '.'));
    EXPECT_EQ(drawn.substr(16), std::string(8, '#'));
    target.Destroy();
}

// An evening of a VJ: every palette, with and without Volume 3D, Studio 3D and the reveal (32
// states), visited once until each state's copies are built, then once more: on the second pass
// every frame draws with specialised copies only, and nothing new is built.
class MainVariantsEvening : public qvtest::GLTest {};

long ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1024 * 1024);
}

TEST_F(MainVariantsEvening, EveryStateVisitedTwiceKeepsItsCopies) {
    if (!ShaderProgram::DriverCompilesInParallel())
        GTEST_SKIP() << "no parallel shader compile: the full program draws every frame";
    constexpr int kSmallW = 240, kSmallH = 8;  // wide: a small analysis field (480 x 16)
    auto instance = std::make_unique<InProcessInstance>(kSmallW, kSmallH);
    ASSERT_NE(instance->Effect(), nullptr);
    instance->Set("Grain", 0.0f);
    auto target = qvhost::HostFramebuffer::Create(kSmallW, kSmallH);
    auto input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kSmallW, kSmallH, 20, kFps));
    double time = 0.0;
    const auto frame = [&]() {
        instance->SetTime(time += 1.0 / 60.0);
        return instance->Frame(input.Name(), kSmallW, kSmallH, target);
    };
    const auto visit = [&](int state) {
        instance->Set("Palette", float(state & 3));
        instance->Set("Volume_3D", state & 4 ? 0.6f : 0.0f);
        instance->Set("Studio_3D", state & 8 ? 0.8f : 0.0f);
        instance->Set("Motion_Mode", state & 16 ? 1.0f : 0.0f);
    };
    const FXBase& effect = *instance->Effect();
    const GLuint full = effect.GetMainShader().Program();
    std::printf("resident memory before %ld MiB\n", ResidentMiB());
    for (int state = 0; state < 32; ++state) {
        visit(state);
        bool built = false;
        for (int n = 0; n < 400 && !built; ++n) {
            ASSERT_TRUE(frame());
            built = effect.LastMainDrewPair();  // both copies of the state are drawing
        }
        ASSERT_TRUE(built) << "state " << state << ": copies not built (" << effect.GetMainVariants().Count()
                           << " copies held)";
    }
    const int objectsAfterFirstPass = qvtest::LiveGLObjects();
    std::printf("%zu copies held after the first pass; resident memory %ld MiB\n",
                effect.GetMainVariants().Count(), ResidentMiB());
    int fullFrames = 0;
    for (int state = 0; state < 32; ++state) {
        visit(state);
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(frame());
            fullFrames += effect.LastMainProgram() == full || !effect.LastMainDrewPair();
        }
    }
    EXPECT_EQ(fullFrames, 0) << "frames of the second pass not drawn with both specialised copies";
    EXPECT_LE(effect.GetMainVariants().Count(), MainProgramVariants::kMaxVariants);
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsAfterFirstPass);
    target.Destroy();
}

}  // namespace

namespace {

// Bilinear sample of the ba pair of a field picture (texel centres at (i + 0.5) / size), clamped to
// the edge like GL_CLAMP_TO_EDGE.
std::pair<float, float> Displacement(const qvtest::FloatPicture& p, float u, float v) {
    const float x = u * p.width - 0.5f, y = v * p.height - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi, int c) {
        return p.At(std::clamp(xi, 0, p.width - 1), std::clamp(yi, 0, p.height - 1))[c];
    };
    auto lerp2 = [&](int c) {
        const float bottom = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
        const float top = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
        return bottom * (1 - fy) + top * fy;
    };
    return {lerp2(2), lerp2(3)};
}

// The wrapper's nine taps at one output position, then its limit and fade.
std::pair<float, float> NineTapDisplacement(const qvtest::FloatPicture& phys, float u, float v, float aspectYX) {
    float sx = 0.0f, sy = 0.0f, weight = 0.0f;
    for (int k = 0; k < 9; ++k) {
        const float angle = 2.39996f * k;
        const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(k / 8.0f);
        const float w = k == 0 ? 2.0f : 1.0f;
        const auto d = Displacement(phys, std::clamp(u + std::cos(angle) * radius * aspectYX, 0.0f, 1.0f),
                                    std::clamp(v + std::sin(angle) * radius, 0.0f, 1.0f));
        sx += w * d.first;
        sy += w * d.second;
        weight += w;
    }
    sx /= weight;
    sy /= weight;
    const float length = std::hypot(sx, sy);
    float scale = length > 0.02f ? 0.02f / length : 1.0f;
    const float t = std::clamp((length - 0.0015f) / (0.005f - 0.0015f), 0.0f, 1.0f);
    scale *= t * t * (3.0f - 2.0f * t);
    return {sx * scale, sy * scale};
}

class InertiaReach : public qvtest::GLTest {};

// The reach tiles are the framework's own texture: they sit on a unit the main pass keeps for the
// framework, never on one of the units an effect may bind in BindExtras (2, 7, 13, 14).
TEST_F(InertiaReach, TilesSitOnAUnitNoEffectIsPromised) {
    InProcessInstance instance(kW, kH);
    ASSERT_NE(instance.Effect(), nullptr);
    auto target = qvhost::HostFramebuffer::Create(kW, kH);
    auto input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kW, kH, 5, kFps));
    instance.SetTime(0.5);
    ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
    const GLuint program = instance.Effect()->LastMainProgram();
    const GLint location = glGetUniformLocation(program, "inertiaReach");
    ASSERT_GE(location, 0);
    GLint unit = -1;
    glGetUniformiv(program, location, &unit);
    for (const GLint promised : {2, 7, 13, 14})
        EXPECT_NE(unit, promised);
    // The units the main pass binds itself whenever they exist, apart from the inertia field,
    // which the reach tiles never meet (one serves frames above 4 million pixels, the other below).
    for (const GLint framework : {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 12})
        EXPECT_NE(unit, framework);
    target.Destroy();
}

// Every output pixel whose tile is not marked would get exactly no displacement from the nine taps,
// so skipping them changes nothing; while the body moves some tiles are marked and some are not.
TEST_F(InertiaReach, UnmarkedTilesAreExactlyWhereTheTapsGiveNoDisplacement) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1920, 1080}, Size{1280, 960}, Size{720, 1280}}) {
        InProcessInstance instance(size.width, size.height);
        ASSERT_NE(instance.Effect(), nullptr);
        instance.Set("Scope", 1.0f);
        instance.Set("Inertia", 2.0f);
        auto target = qvhost::HostFramebuffer::Create(16, 16);  // the rest of the viewport is clipped
        for (int n = 0; n < 30; ++n) {
            const qvhost::Image picture = qvtesthost::MakeAnimatedSample(kW, kH, n, kFps);
            auto input = qvhost::InputTexture::Create(picture);
            instance.SetTime(n / kFps);
            ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target, size.width, size.height));
        }
        const AnalysisFields& fields = instance.Effect()->GetAnalysisFields();
        const qvtest::FloatPicture phys = qvtest::ReadTarget(fields.CurrentPhysics());
        const qvtest::FloatPicture reach = qvtest::ReadTarget(fields.inertiaReach);
        const float aspectYX = float(size.height) / float(size.width);

        int marked = 0, unmarked = 0, wrong = 0;
        for (int y = 0; y < size.height; y += 3) {
            for (int x = 0; x < size.width; x += 3) {
                const float u = (x + 0.5f) / size.width, v = (y + 0.5f) / size.height;
                const int tx = std::min(int(u * phys.width) / 8, reach.width - 1);
                const int ty = std::min(int(v * phys.height) / 8, reach.height - 1);
                if (reach.At(tx, ty)[0] > 0.5f) {
                    ++marked;
                    continue;
                }
                ++unmarked;
                const auto d = NineTapDisplacement(phys, u, v, aspectYX);
                wrong += d.first != 0.0f || d.second != 0.0f;
            }
        }
        EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
        EXPECT_GT(marked, 0) << size.width << " x " << size.height << ": the moving body marks tiles";
        EXPECT_GT(unmarked, 0) << size.width << " x " << size.height << ": still parts need no taps";
        std::printf("%d x %d: %.0f%% of the sampled pixels skip the taps\n", size.width, size.height,
                    100.0 * unmarked / (marked + unmarked));
    }
}

// The two indirect commands of the main pass follow the reach tiles: the inertia copy's draws
// exactly while some tile is marked, the other copy's exactly while none is; a still picture marks
// none, the moving arm marks some.
TEST_F(InertiaReach, CommandsDrawTheInertiaCopyExactlyWhileATileIsMarked) {
    InProcessInstance instance(kW, kH);
    ASSERT_NE(instance.Effect(), nullptr);
    auto target = qvhost::HostFramebuffer::Create(kW, kH);
    const AnalysisFields& fields = instance.Effect()->GetAnalysisFields();
    bool sawMarked = false, sawNone = false;
    for (int n = 0; n < 40; ++n) {
        // Still for ten frames, then the sample moves.
        const qvhost::Image picture = qvtesthost::MakeAnimatedSample(kW, kH, n < 10 ? 0 : n, kFps);
        auto input = qvhost::InputTexture::Create(picture);
        instance.SetTime(n / kFps);
        ASSERT_TRUE(instance.Frame(input.Name(), kW, kH, target));
        ASSERT_NE(fields.reachCommandBuffer, 0u);

        uint32_t commands[8] = {};
        glBindBuffer(GL_COPY_READ_BUFFER, fields.reachCommandBuffer);
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof commands, commands);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        const qvtest::FloatPicture reach = qvtest::ReadTarget(fields.inertiaReach);
        bool marked = false;
        for (int y = 0; y < reach.height; ++y)
            for (int x = 0; x < reach.width; ++x)
                marked |= reach.At(x, y)[0] > 0.5f;

        const uint32_t ifMarked[4] = {6, marked ? 1u : 0u, 0, 0};
        const uint32_t ifNone[4] = {6, marked ? 0u : 1u, 0, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(commands[kReachCommandIfMarked / 4 + i], ifMarked[i]) << "frame " << n << ", word " << i;
            EXPECT_EQ(commands[kReachCommandIfNoneMarked / 4 + i], ifNone[i]) << "frame " << n << ", word " << i;
        }
        if (n >= 3 && n < 10) {
            EXPECT_FALSE(marked) << "frame " << n << ": a still picture marks no tile";
        }
        sawMarked |= marked;
        sawNone |= !marked;
    }
    EXPECT_TRUE(sawMarked);
    EXPECT_TRUE(sawNone);
    target.Destroy();
}

// The inertia taps read the spring displacement from the two-channel copy the physics step writes:
// the copy holds exactly the state's displacement, sits on a unit of its own, and a moving body
// gives the same pictures as taps that read the physics field itself (FX_PHYSICS_TAPS=1).
TEST_F(InertiaReach, TapsCopyHoldsTheDisplacementAndDrawsTheSamePictures) {
    setenv("FX_FULL_MAIN", "1", 1);  // both on the full program, whose switches are uniforms
    InProcessInstance copy(kW, kH);
    setenv("FX_PHYSICS_TAPS", "1", 1);
    InProcessInstance physics(kW, kH);
    unsetenv("FX_PHYSICS_TAPS");
    unsetenv("FX_FULL_MAIN");
    ASSERT_NE(copy.Effect(), nullptr);
    ASSERT_NE(physics.Effect(), nullptr);
    auto copyTarget = qvhost::HostFramebuffer::Create(kW, kH);
    auto physicsTarget = qvhost::HostFramebuffer::Create(kW, kH);
    for (InProcessInstance* instance : {&copy, &physics}) {
        instance->Set("Grain", 0.0f);
        instance->Set("Inertia", 2.0f);
    }

    auto uniformOf = [](GLuint program, const char* name) {
        GLint value = -1;
        const GLint location = glGetUniformLocation(program, name);
        if (location >= 0)
            glGetUniformiv(program, location, &value);
        return value;
    };
    auto switchOf = [](const InProcessInstance& instance) {
        GLfloat value = -1.0f;
        const GLuint program = instance.Effect()->LastMainProgram();
        glGetUniformfv(program, glGetUniformLocation(program, "fxInertiaTaps"), &value);
        return value;
    };

    int displacedTexels = 0;
    for (int n = 0; n < 30; ++n) {
        auto input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kW, kH, n, kFps));
        copy.SetTime(n / kFps);
        physics.SetTime(n / kFps);
        // The two instances share one linked main program: its uniforms are read after each frame.
        ASSERT_TRUE(copy.Frame(input.Name(), kW, kH, copyTarget));
        EXPECT_EQ(switchOf(copy), 1.0f) << "frame " << n;
        ASSERT_TRUE(physics.Frame(input.Name(), kW, kH, physicsTarget));
        EXPECT_EQ(switchOf(physics), 0.0f) << "frame " << n;
        EXPECT_EQ(copyTarget.ReadRGBA8(), physicsTarget.ReadRGBA8()) << "frame " << n;

        const AnalysisFields& fields = copy.Effect()->GetAnalysisFields();
        const qvtest::FloatPicture state = qvtest::ReadTarget(fields.CurrentPhysics());
        const qvtest::FloatPicture taps = qvtest::ReadTarget(fields.inertiaTaps);
        ASSERT_EQ(taps.width, state.width);
        ASSERT_EQ(taps.height, state.height);
        int wrong = 0;
        for (int y = 0; y < state.height; ++y)
            for (int x = 0; x < state.width; ++x) {
                wrong += taps.At(x, y)[0] != state.At(x, y)[2] || taps.At(x, y)[1] != state.At(x, y)[3];
                displacedTexels += state.At(x, y)[2] != 0.0f || state.At(x, y)[3] != 0.0f;
            }
        EXPECT_EQ(wrong, 0) << "frame " << n << ": texels whose copy differs from the state";
    }
    EXPECT_GT(displacedTexels, 0) << "the moving sample displaces nothing: the comparison proves nothing";

    const GLuint copyProgram = copy.Effect()->LastMainProgram();
    const GLint unit = uniformOf(copyProgram, "inertiaTaps");
    EXPECT_EQ(unit, GLint(kInertiaTapsUnit));
    for (const char* other : {"inputTexture", "maskField", "motionField", "physField", "revealField", "inertiaReach"})
        EXPECT_NE(uniformOf(copyProgram, other), unit) << other;
    copyTarget.Destroy();
    physicsTarget.Destroy();
}

// The copy is written only in frames whose main pass reads it: a driver whose taps read the
// physics field (16 texture units, or FX_PHYSICS_TAPS=1) gets no copy at all, and a big-output
// frame, whose main pass reads the low-passed field instead, leaves it as it was.
TEST_F(InertiaReach, TapsCopyIsWrittenOnlyInFramesThatReadIt) {
    auto target = qvhost::HostFramebuffer::Create(kW, kH);
    auto frameAt = [&](InProcessInstance& instance, int n, int viewportWidth = 0, int viewportHeight = 0) {
        auto input = qvhost::InputTexture::Create(qvtesthost::MakeAnimatedSample(kW, kH, n, kFps));
        instance.SetTime(n / kFps);
        return instance.Frame(input.Name(), kW, kH, target, viewportWidth, viewportHeight);
    };
    {
        setenv("FX_PHYSICS_TAPS", "1", 1);
        InProcessInstance physics(kW, kH);
        unsetenv("FX_PHYSICS_TAPS");
        ASSERT_NE(physics.Effect(), nullptr);
        physics.Set("Inertia", 2.0f);
        ASSERT_TRUE(frameAt(physics, 0));
        EXPECT_FALSE(physics.Effect()->GetAnalysisFields().inertiaTaps.Exists());
    }

    InProcessInstance copy(kW, kH);
    ASSERT_NE(copy.Effect(), nullptr);
    copy.Set("Inertia", 2.0f);
    copy.Set("Render_Scale", 1.0f);  // "Full": the big viewport below renders at its own size
    for (int n = 0; n < 10; ++n)
        ASSERT_TRUE(frameAt(copy, n));
    const AnalysisFields& fields = copy.Effect()->GetAnalysisFields();
    ASSERT_TRUE(fields.inertiaTaps.Exists());

    // A marker in the copy, then a frame of more than kBigOutputPixels (clipped to the target).
    {
        ffglex::ScopedFramebufferBinding bind(fields.inertiaTaps.framebuffer);
        glViewport(0, 0, fields.inertiaTaps.width, fields.inertiaTaps.height);
        glClearColor(0.25f, -0.5f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glViewport(0, 0, 0, 0);
    }
    ASSERT_TRUE(frameAt(copy, 10, 2800, 1600));
    const qvtest::FloatPicture marked = qvtest::ReadTarget(fields.inertiaTaps);
    int overwritten = 0;
    for (int y = 0; y < marked.height; ++y)
        for (int x = 0; x < marked.width; ++x)
            overwritten += marked.At(x, y)[0] != 0.25f || marked.At(x, y)[1] != -0.5f;
    EXPECT_EQ(overwritten, 0) << "texels of the copy written in a big-output frame";

    // The next ordinary frame writes it again.
    ASSERT_TRUE(frameAt(copy, 11));
    const qvtest::FloatPicture state = qvtest::ReadTarget(fields.CurrentPhysics());
    const qvtest::FloatPicture taps = qvtest::ReadTarget(fields.inertiaTaps);
    int wrong = 0;
    for (int y = 0; y < state.height; ++y)
        for (int x = 0; x < state.width; ++x)
            wrong += taps.At(x, y)[0] != state.At(x, y)[2] || taps.At(x, y)[1] != state.At(x, y)[3];
    EXPECT_EQ(wrong, 0);
    target.Destroy();
}

}  // namespace
