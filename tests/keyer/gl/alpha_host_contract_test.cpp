// Quor Alpha as a host drives it through plugMain, with the host's GL state checked after every
// call: frames and teardown leave no GL object, several instances share one context without
// mixing their keys, bad records and NaN pictures are handled cleanly, float hosts get a key in
// [0, 1], and a keyer whose GL resources fail shows the picture opaque instead of black.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/keyer/alpha_fixture.h"

namespace {

using qvtest::AlphaTest;
using qvtest::SyntheticScene;

// A test builds a synthetic scene, plugs it into an instance as the source of its masks, sends a
// few frames through the host's ProcessFrame and then reads the target back or counts GL objects.
// The instance works from a pointer to the scene, so the scene must be declared first and outlive
// it. Most expectations wait for several frames, because with the default framing the person has
// to be found before the key settles. The base fixture's TearDown adds a last check, that the host
// recorded no state violation. The parameterised fixtures below reuse the same path for float
// pictures and for failing resources.
class AlphaHostContract : public AlphaTest {};

// A person standing in the left or the right half of a 64 x 36 picture.
SyntheticScene PersonAt(float cx) {
    SyntheticScene scene;
    // Positions and half sizes are fractions of the picture: at 64 x 36 a half width of 0.12 is
    // 7.7 pixels and a half height of 0.35 is 12.6, so the person is about 15 x 25 pixels. For cx
    // = 0.25 that spans x from about 8 to 24, clear of the right half. The 1.0 is the probability
    // the mask reports there.
    scene.people.push_back({cx, 0.5f, 0.12f, 0.35f, 1.0f, true});
    return scene;
}

TEST_F(AlphaHostContract, FramesAndTeardownLeaveNoGLObject) {
    // Counted before the host's own texture and framebuffer exist, so the comparison after the
    // inner scope also covers those two.
    const int before = qvtest::LiveGLObjects();
    {
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(64, 36));
        auto target = qvhost::HostFramebuffer::Create(64, 36);
        // The baseline for the instance alone: the host's input and target are already in it, so
        // anything above it after Deinstantiate belongs to the plug-in.
        const int hostObjects = qvtest::LiveGLObjects();
        // Both cycles are held to the same baseline, so a second instance made after a teardown
        // must clean up as completely as the first.
        for (int cycle = 0; cycle < 2; ++cycle) {
            SyntheticScene scene = PersonAt(0.3f);
            auto instance = InstantiateWith(&scene, 64, 36);
            ASSERT_NE(instance, nullptr);
            // Four frames at times 0, 1/60, 2/60 and 3/60 let the instance make what it creates on
            // first use before the steady count is taken.
            for (int frame = 0; frame < 4; ++frame) {
                ASSERT_TRUE(instance->SetTime(frame / 60.0));
                ASSERT_TRUE(instance->ProcessFrame(input, target));
            }
            const int steady = qvtest::LiveGLObjects();
            for (int frame = 0; frame < 3; ++frame)
                ASSERT_TRUE(instance->ProcessFrame(input, target));
            EXPECT_EQ(qvtest::LiveGLObjects(), steady) << "a steady frame made GL objects";
            // Torn down explicitly, not by the destructor, because the count on the next line is
            // taken while the instance pointer is still in scope.
            EXPECT_TRUE(instance->Deinstantiate());
            EXPECT_EQ(qvtest::LiveGLObjects(), hostObjects) << "cycle " << cycle;
        }
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

TEST_F(AlphaHostContract, InstancesInOneContextKeepTheirOwnKeys) {
    // One flat grey shared by both instances: the picture gives no hint of left or right, so a
    // difference between the two mattes can come only from their masks.
    auto input = qvhost::InputTexture::Create(qvtest::FlatPicture(64, 36, 200));
    auto leftTarget = qvhost::HostFramebuffer::Create(64, 36);
    auto rightTarget = qvhost::HostFramebuffer::Create(64, 36);
    SyntheticScene left = PersonAt(0.25f), right = PersonAt(0.75f);
    auto a = InstantiateWith(&left, 64, 36);
    auto b = InstantiateWith(&right, 64, 36);
    ASSERT_TRUE(a && b);
    // Matte output puts the key itself in the colour channels, which is why the checks below can
    // read channel 0.
    for (auto* instance : {a.get(), b.get()})
        ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
    // The two instances alternate within a round, so state left in the shared context by one would
    // reach the other's next frame.
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_TRUE(a->ProcessFrame(input, leftTarget));
        ASSERT_TRUE(b->ProcessFrame(input, rightTarget));
    }
    const auto l = leftTarget.ReadFloat(), r = rightTarget.ReadFloat();
    // Columns 16 and 48 of 64 are the centres 0.25 and 0.75 of the two people, and row 18 of 36 is
    // their middle. Each matte must be white at its own person and black at the other's.
    EXPECT_GT(qvtest::PixelAt(l, 64, 16, 18)[0], 0.9f);
    EXPECT_LT(qvtest::PixelAt(l, 64, 48, 18)[0], 0.1f);
    EXPECT_LT(qvtest::PixelAt(r, 64, 16, 18)[0], 0.1f);
    EXPECT_GT(qvtest::PixelAt(r, 64, 48, 18)[0], 0.9f);
}

TEST_F(AlphaHostContract, BadRecordsAreRefusedCleanly) {
    SyntheticScene scene = PersonAt(0.5f);
    auto instance = InstantiateWith(&scene, 32, 18);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    EXPECT_EQ(instance->ProcessFrame(nullptr, target.Framebuffer()), FF_FAIL);
    // The texture name is real and only the sizes are zero, so the refusal has to come from the
    // sizes.
    FFGLTextureStruct empty{0, 0, 0, 0, input.Name()};
    EXPECT_EQ(instance->ProcessFrame(&empty, target.Framebuffer()), FF_FAIL);
    // The reverse case: plausible sizes with a name that was not obtained from glGenTextures.
    FFGLTextureStruct notATexture{32, 18, 32, 18, 987654};
    EXPECT_EQ(instance->ProcessFrame(&notATexture, target.Framebuffer()), FF_FAIL);
    // An absurd announced size on a real texture: drawn, with the key's size clamped.
    FFGLTextureStruct huge{100000, 100000, 100000, 100000, input.Name()};
    // The overload taking a raw record is used here, so the test binds the target itself and
    // afterwards puts the framebuffer binding and viewport back to zero.
    target.BindForFrame();
    EXPECT_EQ(instance->ProcessFrame(&huge, target.Framebuffer()), FF_SUCCESS);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 0, 0);
    // Zero and absurd viewports.
    EXPECT_TRUE(instance->Resize(0, 0));
    EXPECT_TRUE(instance->ProcessFrame(input, target));
    // 1 << 20 is 1,048,576 pixels a side; an RGBA8 buffer of that size would need 4 TiB, so the
    // frame can succeed only if nothing is allocated at the announced viewport size.
    EXPECT_TRUE(instance->Resize(1 << 20, 1 << 20));
    EXPECT_TRUE(instance->ProcessFrame(input, target));
    // And still a key after all of it.
    ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    // Pixel (16, 9) is the centre of the 32 x 18 picture, where the person stands. No Resize has
    // undone the huge viewport, so the key must be right with it still set.
    EXPECT_GT(qvtest::PixelAt(target.ReadFloat(), 32, 16, 9)[0], 0.9f);
}

// Pictures of odd shapes and the smallest sizes: drawn, the key in [0, 1], no GL error.
TEST_F(AlphaHostContract, OddPictureSizesAreKeyed) {
    struct OddSize {
        int width, height;
    };
    // The list covers a single texel, strips with aspect ratios of 0.006 and about 167, and a size
    // odd in both directions, where halving does not come out even.
    for (const OddSize size : {OddSize{1, 1}, OddSize{2, 1}, OddSize{3, 500}, OddSize{500, 3}, OddSize{17, 9}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SyntheticScene scene = PersonAt(0.5f);
        auto instance = InstantiateWith(&scene, size.width, size.height);
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->SetParameter("Output", "Matte"));
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(size.width, size.height));
        auto target = qvhost::HostFramebuffer::Create(size.width, size.height);
        for (int frame = 0; frame < 4; ++frame)
            ASSERT_TRUE(instance->ProcessFrame(input, target));
        // Without this, the picture shown by the failure path would also satisfy the range check
        // below, and a keyer that gave up on tiny sizes would go unnoticed.
        EXPECT_FALSE(Plugin(*instance)->PassedThrough());
        for (float v : target.ReadFloat()) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
    }
}

// A host texture allocated larger than its picture, its padding bright red: the key and the
// output are those of the picture alone.
TEST_F(AlphaHostContract, PaddingOfALargerHostTextureIsNeverSeen) {
    SyntheticScene scene = PersonAt(0.6f);
    const qvhost::Image picture = qvtest::RampPicture(40, 24);
    const uint8_t red[4] = {255, 0, 0, 255};
    // The 40 x 24 picture fills only 0.625 of the texture's width and 0.75 of its height. Sampling
    // past those limits, or filtering across them, would pull red into the edge pixels.
    auto padded = qvhost::InputTexture::Create(picture, 64, 32, red);
    auto exact = qvhost::InputTexture::Create(picture);
    for (const char* output : {"Cut Out", "Matte", "Check"}) {
        SCOPED_TRACE(output);
        // Fresh instances for each output, so no earlier frame's key carries over; both read the
        // same scene and therefore get the same masks.
        auto a = InstantiateWith(&scene, 40, 24);
        auto b = InstantiateWith(&scene, 40, 24);
        ASSERT_TRUE(a && b);
        auto targetA = qvhost::HostFramebuffer::Create(40, 24);
        auto targetB = qvhost::HostFramebuffer::Create(40, 24);
        for (auto* instance : {a.get(), b.get()}) {
            ASSERT_TRUE(instance->SetParameter("Output", output));
            // A fixed view keeps the comparison free of when the found box comes back, which could
            // otherwise frame the two instances differently.
            ASSERT_TRUE(instance->SetParameter("Framing", "Whole Picture"));
        }
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(a->ProcessFrame(padded, targetA));
            ASSERT_TRUE(b->ProcessFrame(exact, targetB));
        }
        const auto pa = targetA.ReadRGBA8(), pb = targetB.ReadRGBA8();
        int worst = 0;
        for (size_t i = 0; i < pa.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(pa[i]) - static_cast<int>(pb[i])));
        // One 8-bit step is allowed for rounding, since the two textures are sampled at different
        // coordinates for the same pixel.
        EXPECT_LE(worst, 1);
    }
}

// A float picture with NaN, infinities and negative values in every channel somewhere.
GLuint BrokenFloatPicture(int width, int height) {
    std::vector<float> texels(static_cast<size_t>(width) * height * 4, 0.5f);
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // The index counts channel values, not pixels. The periods 7, 11, 13, 17 and 19 share no
    // factor with 4, so each kind of bad value visits all four channels: NaN at 7, 14, 21 and 28
    // lands in channels 3, 2, 1 and 0. Where periods meet the later line wins, so index 77 holds
    // infinity and index 0 holds 70000.
    for (size_t i = 0; i < texels.size(); ++i) {
        if (i % 7 == 0) texels[i] = kNaN;
        if (i % 11 == 0) texels[i] = kInf;
        if (i % 13 == 0) texels[i] = -kInf;
        if (i % 17 == 0) texels[i] = -3.0f;
        if (i % 19 == 0) texels[i] = 70000.0f;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Full floats keep 70000 as it is; it is above 65504, the largest half float, and would not
    // survive in a 16-bit texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The default minifying filter needs mipmaps, and with only level 0 given the texture would be
    // incomplete. Linear filtering also lets a bad texel reach its neighbours' samples.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The caller owns the texture and deletes it.
    return texture;
}

struct FloatCase {
    const char* output;
    unsigned targetFormat;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to print the case:
// "Cut Out" with GL_RGBA16F reads CutOut_RGBA16F.
void PrintTo(const FloatCase& c, std::ostream* os) {
    std::string output = c.output;
    output.erase(std::remove(output.begin(), output.end(), ' '), output.end());
    *os << output << (c.targetFormat == GL_RGBA16F ? "_RGBA16F" : c.targetFormat == GL_RGBA32F ? "_RGBA32F" : "_RGBA8");
}

class AlphaFloatHost : public AlphaTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(AlphaFloatHost, BrokenFloatPicturesGiveAFiniteKeyInZeroToOne) {
    const FloatCase c = GetParam();
    SyntheticScene scene = PersonAt(0.5f);
    auto instance = InstantiateWith(&scene, 32, 18);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetParameter("Output", c.output));
    const GLuint picture = BrokenFloatPicture(32, 18);
    auto target = qvhost::HostFramebuffer::Create(32, 18, c.targetFormat);
    FFGLTextureStruct record{32, 18, 32, 18, picture};
    // Steadiness is left at its default of one half, so a NaN that got into the kept past would
    // show up in a later frame.
    for (int frame = 0; frame < 4; ++frame) {
        target.BindForFrame();
        ASSERT_EQ(instance->ProcessFrame(&record, target.Framebuffer()), FF_SUCCESS);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 0, 0);
    }
    const auto pixels = target.ReadFloat();
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_TRUE(std::isfinite(pixels[i])) << "value " << i;
        ASSERT_GE(pixels[i], 0.0f) << "value " << i;
        // Alpha, and every channel of a matte, is key and must stay within 1. The colours of the
        // other outputs come from the picture and may exceed 1 in a float target, so they only
        // have to be finite and not negative.
        if (i % 4 == 3 || std::string(c.output) == "Matte") {
            ASSERT_LE(pixels[i], 1.0f) << "value " << i;
        }
    }
    glDeleteTextures(1, &picture);
}

INSTANTIATE_TEST_SUITE_P(Outputs, AlphaFloatHost,
                         ::testing::Values(FloatCase{"Cut Out", GL_RGBA16F}, FloatCase{"Matte", GL_RGBA16F},
                                           FloatCase{"Check", GL_RGBA16F}, FloatCase{"Cut Out", GL_RGBA32F},
                                           FloatCase{"Matte", GL_RGBA8}));

TEST_F(AlphaHostContract, SixteenBitHostGetsTheSameKeyAsAnEightBitOne) {
    SyntheticScene scene = PersonAt(0.4f);
    auto instance8 = InstantiateWith(&scene, 48, 27);
    auto instance16 = InstantiateWith(&scene, 48, 27);
    ASSERT_TRUE(instance8 && instance16);
    auto input8 = qvhost::InputTexture::Create(qvtest::RampPicture(48, 27));
    auto input16 = qvhost::InputTexture::Create(qvtest::RampPicture(48, 27), 0, 0, nullptr, GL_RGBA16F);
    auto target8 = qvhost::HostFramebuffer::Create(48, 27);
    auto target16 = qvhost::HostFramebuffer::Create(48, 27, GL_RGBA16F);
    // One view every frame and no past: when the box comes back does not matter.
    for (auto* instance : {instance8.get(), instance16.get()}) {
        ASSERT_TRUE(instance->SetParameter("Framing", "Whole Picture"));
        ASSERT_TRUE(instance->SetParameter("Steadiness", 0.0f));
    }
    for (int frame = 0; frame < 6; ++frame) {
        ASSERT_TRUE(instance8->ProcessFrame(input8, target8));
        ASSERT_TRUE(instance16->ProcessFrame(input16, target16));
    }
    const auto a = target8.ReadFloat(), b = target16.ReadFloat();
    ASSERT_EQ(a.size(), b.size());
    float worst = 0.0f;
    size_t worstAt = 0;
    double total = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        // A half-float target does not clamp on writing, so the range has to be checked on this
        // side.
        ASSERT_GE(b[i], 0.0f);
        ASSERT_LE(b[i], 1.0f);
        total += std::fabs(a[i] - b[i]);
        if (std::fabs(a[i] - b[i]) > worst) {
            worst = std::fabs(a[i] - b[i]);
            worstAt = i;
        }
    }
    // The half floats of the 16-bit picture differ from its bytes by up to 1/4096, which the
    // steepest edge texels of the key amplify a little; everywhere else the keys are the same.
    EXPECT_LT(total / static_cast<double>(a.size()), 0.5 / 255.0);
    // The mean above catches a small shift over the whole key, this limit a single bad value. The
    // message turns the index back into a place: 1000 / 4 is pixel 250, which is x = 10, y = 5 in
    // rows of 48, channel 0.
    EXPECT_LT(worst, 8.0f / 255.0f) << "pixel " << worstAt / 4 % 48 << "," << worstAt / 4 / 48 << " channel "
                                    << worstAt % 4 << ": " << a[worstAt] << " against " << b[worstAt];
}

struct FailureCase {
    const char* what;
    bool failPrepare;
    bool failRun;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class AlphaGLFailure : public AlphaTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AlphaGLFailure, ShowsThePictureOpaque) {
    SyntheticScene scene = PersonAt(0.5f);
    // The failure is chosen before the instance draws its first frame, so no good key exists to
    // fall back on.
    scene.failPrepare = GetParam().failPrepare;
    scene.failRun = GetParam().failRun;
    auto instance = InstantiateWith(&scene, 32, 18);
    ASSERT_NE(instance, nullptr);
    // Half transparent in, so that "opaque" is seen.
    const qvhost::Image picture = qvtest::RampPicture(32, 18, 0.5f);
    auto input = qvhost::InputTexture::Create(picture);
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    // Three frames, so the fallback has to hold on later frames too, not just on the one that
    // first fails.
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    EXPECT_TRUE(Plugin(*instance)->PassedThrough());
    const qvhost::Image premultiplied = qvhost::ToGlLayout(picture);
    const auto out = target.ReadRGBA8();
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t* o = &out[(static_cast<size_t>(y) * 32 + x) * 4];
            const uint8_t* p = premultiplied.At(x, y);
            // Alpha is held to 255 apart from the colours, which are compared with the picture as
            // ToGlLayout returns it, within one step of rounding.
            ASSERT_EQ(o[3], 255) << x << "," << y;
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(o[k], p[k], 1) << x << "," << y;
        }
}

// GoogleTest allows only letters, digits and underscores in test names, and the descriptions
// contain spaces, so a short unique suffix is derived from the flag.
INSTANTIATE_TEST_SUITE_P(Resources, AlphaGLFailure,
                         ::testing::Values(FailureCase{"network resources", true, false},
                                           FailureCase{"network run", false, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.failPrepare ? "Prepare" : "Run"); });

TEST_F(AlphaHostContract, ControlsHaveDisplayNamesUnitsAndDefaults) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    struct Expected {
        const char* name;
        const char* shown;
        float defaultValue, min, max;
        const char* display;
    };
    // The order matters: a row's position is the parameter's index, which the later calls rely on,
    // with 3 for Grow and 5 for Framing.
    const Expected expected[] = {
        {"Output", "Output", 0.0f, 0.0f, 1.0f, "Cut Out"},
        {"Threshold", "Threshold", 0.5f, 0.0f, 1.0f, "50 %"},
        {"Softness", "Softness", 0.2f, 0.0f, 1.0f, "20 %"},
        {"Grow", "Grow", 0.0f, -40.0f, 40.0f, "+0 px"},
        {"Steadiness", "Steadiness", 0.5f, 0.0f, 1.0f, "50 %"},
        {"Framing", "Framing", 0.0f, 0.0f, 1.0f, "Follow"},
        {"Invert", "Invert", 0.0f, 0.0f, 1.0f, "Off"},
    };
    const auto params = host_.Parameters(instance->Id());
    // Fatal on purpose, since the loop indexes the table by the plug-in's own parameter count.
    ASSERT_EQ(params.size(), std::size(expected));
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(params[i].name, expected[i].name);
        EXPECT_EQ(params[i].displayName, expected[i].shown);
        EXPECT_FLOAT_EQ(params[i].defaultValue, expected[i].defaultValue);
        // Ranges are compared only for parameters that are not options; the options' choices are
        // checked by their element names below.
        if (!params[i].IsOption()) {
            EXPECT_FLOAT_EQ(params[i].min, expected[i].min);
            EXPECT_FLOAT_EQ(params[i].max, expected[i].max);
        }
        EXPECT_EQ(instance->DisplayText(static_cast<FFUInt32>(i)), expected[i].display);
    }
    EXPECT_EQ(params[0].elementNames, (std::vector<std::string>{"Cut Out", "Matte", "Check"}));
    EXPECT_EQ(params[5].elementNames, (std::vector<std::string>{"Follow", "Whole Picture"}));
    ASSERT_TRUE(instance->SetParameter("Grow", -12.0f));
    EXPECT_EQ(instance->DisplayText(3), "-12 px");
    ASSERT_TRUE(instance->SetParameter("Framing", "Whole Picture"));
    EXPECT_EQ(instance->DisplayText(5), "Whole Picture");
    // Indices run from 0 to 6, so 7 is the first one past the end and must be refused.
    EXPECT_EQ(host_.CallValue(FF_GET_PARAMETER_DISPLAY, 7, instance->Id()).UIntValue, FF_FAIL);
    EXPECT_EQ(host_.Name(), "Quor Alpha");
    EXPECT_EQ(host_.Id(), "QALF");
}

// The built QuorAlpha.so, loaded as a host loads it, is Quor Alpha alone (no other plug-in's
// registration came in with the core library): its identity, one input, its seven controls, and
// frames drawn with the host's state restored after every call.
class QuorAlphaLibrary : public qvtest::PluginTest {};

TEST_F(QuorAlphaLibrary, IsQuorAlphaWithOneInputAndItsControls) {
    EXPECT_EQ(host_.Name(), "Quor Alpha");
    EXPECT_EQ(host_.Id(), "QALF");
    ASSERT_NE(host_.Info(), nullptr);
    EXPECT_EQ(host_.Info()->PluginType, static_cast<FFUInt32>(FF_EFFECT));
    EXPECT_EQ(host_.ParameterCount(), 7u);
    auto instance = Instantiate(48, 27);
    ASSERT_NE(instance, nullptr);
    // Input 0 answers 1 and input 1 is refused, which together pin the number of inputs to exactly
    // one.
    EXPECT_EQ(host_.CallValue(FF_GET_IN_PARAMETER_STATUS, 0, instance->Id()).UIntValue, 1u);
    EXPECT_EQ(host_.CallValue(FF_GET_IN_PARAMETER_STATUS, 1, instance->Id()).UIntValue, FF_FAIL);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(48, 27));
    auto target = qvhost::HostFramebuffer::Create(48, 27);
    // No synthetic scene is plugged in here, so the library runs with its own mask source; only
    // the success of the calls is asserted, not the look of the key.
    for (int frame = 0; frame < 4; ++frame)
        ASSERT_TRUE(instance->ProcessFrame(input, target));
    EXPECT_TRUE(instance->Deinstantiate());
}

}  // namespace
