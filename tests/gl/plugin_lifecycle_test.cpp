// The plug-in driven through plugMain as a host does: instances, parameter calls, frames,
// bad records, and nothing left behind in the GL context.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/gl/gl_fixture.h"

namespace {

using qvtest::PluginTest;

// Adds nothing to the fixture; it just gives these tests their own suite name. Tests go through
// the instance wrapper where it can express the call, and through host_ with a raw code where the
// record itself must be odd or null.
class PluginLifecycle : public PluginTest {};

TEST_F(PluginLifecycle, InstancesFramesAndTeardownLeaveNoGLObject) {
    // Two baselines are kept: this one before the input and target exist, and hostObjects once
    // they do. The inner block ends before the last check, so the host's own objects are gone by
    // then too.
    const int before = qvtest::LiveGLObjects();
    {
        auto input = qvhost::InputTexture::Create(qvtest::RampPicture(48, 27));
        auto target = qvhost::HostFramebuffer::Create(48, 27);
        const int hostObjects = qvtest::LiveGLObjects();
        // A second cycle in the same context shows that creating the plug-in again after a
        // teardown works and returns to the same count.
        for (int cycle = 0; cycle < 2; ++cycle) {
            auto instance = Instantiate(48, 27);
            ASSERT_NE(instance, nullptr);
            for (int frame = 0; frame < 3; ++frame) {
                // Dividing by 60.0 keeps the fraction: the frames come at 0, 1/60 and 2/60 s,
                // where an integer division would give 0 for all three.
                ASSERT_TRUE(instance->SetTime(frame / 60.0));
                ASSERT_TRUE(instance->ProcessFrame(input, target));
            }
            EXPECT_TRUE(instance->Deinstantiate());
            EXPECT_EQ(qvtest::LiveGLObjects(), hostObjects) << "cycle " << cycle;
        }
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
}

TEST_F(PluginLifecycle, NewInstanceStartsAtRegisteredDefaults) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    // A default clamped to the usual 0..1 range would read back as 1.0 and fail here.
    EXPECT_FLOAT_EQ(instance->GetParameter("Blur"), 3.0f);  // outside 0..1
    EXPECT_FLOAT_EQ(instance->GetParameter("Motion_Decay"), 0.92f);
    EXPECT_FLOAT_EQ(instance->GetParameter("Inertia"), 1.0f);
    EXPECT_FLOAT_EQ(instance->GetParameter("Scope"), 0.0f);
}

// One instance runs through all the checks in order, so later expectations rest on what earlier
// calls left, such as parameter 0 falling back to 0 and parameter 2 not having been set yet.
TEST_F(PluginLifecycle, InstanceCodes) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    FFInstanceID id = instance->Id();

    EXPECT_EQ(host_.CallValue(FF_GET_IN_PARAMETER_STATUS, 0, id).UIntValue, 1u);
    EXPECT_EQ(host_.CallValue(FF_GET_IN_PARAMETER_STATUS, 1, id).UIntValue, FF_FAIL);

    // The count starts at 5 so that a call that leaves the record alone is noticed. The list
    // pointer is null, so the answer has to be a count of 0 with no event written.
    GetParamEventsStruct events{5, nullptr};
    EXPECT_EQ(host_.CallPointer(FF_GET_PARAMETER_EVENTS, &events, id).UIntValue, FF_SUCCESS);
    EXPECT_EQ(events.numEvents, 0u);

    // Set and get: floats stored as sent, NaN and infinity refused, bad index refused.
    EXPECT_TRUE(instance->SetParameter(1, 12.5f));
    EXPECT_FLOAT_EQ(instance->GetParameter(1), 12.5f);
    EXPECT_FALSE(instance->SetParameter(1, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(instance->SetParameter(1, std::numeric_limits<float>::infinity()));
    // Read again after both refusals: a refused set must keep the old value, not merely report
    // failure.
    EXPECT_FLOAT_EQ(instance->GetParameter(1), 12.5f);
    // The plug-in has 22 parameters, so valid indices run from 0 to 21 and 22 is the first one
    // past the end.
    EXPECT_FALSE(instance->SetParameter(22, 0.5f));
    // A bad index reads as the bits of 0.0f, not as FF_FAIL, so a caller cannot tell it from a
    // real zero. The display call for the same index does answer FF_FAIL.
    EXPECT_EQ(host_.CallValue(FF_GET_PARAMETER, 22, id).UIntValue, FFFloatBits(0.0f));
    EXPECT_EQ(host_.CallPointer(FF_SET_PARAMETER, nullptr, id).UIntValue, FF_FAIL);

    // Options: the element index; a value outside the elements falls back to element 0.
    EXPECT_TRUE(instance->SetParameter(0, 2.0f));
    EXPECT_EQ(instance->DisplayText(0), "2.000000");
    // The set itself succeeds although 7 names no element; the fallback shows only when the value
    // is read back as 0.
    EXPECT_TRUE(instance->SetParameter(0, 7.0f));
    EXPECT_FLOAT_EQ(instance->GetParameter(0), 0.0f);

    EXPECT_EQ(instance->DisplayText(2), "0.500000");
    EXPECT_EQ(host_.CallValue(FF_GET_PARAMETER_DISPLAY, 22, id).UIntValue, FF_FAIL);

    // Display names, cut to the host's buffer without terminator.
    EXPECT_EQ(instance->DisplayName(21), "Render Scale");
    // The array is longer than the 4 characters the record admits to. "Render Scale" must come
    // back as "Rend", and the last two # marks prove that neither text nor a terminator was
    // written past the limit.
    char cut[6] = {'#', '#', '#', '#', '#', '#'};
    GetStringStruct query{21, {cut, 4}};
    EXPECT_EQ(host_.CallPointer(FF_GET_PARAMETER_DISPLAY_NAME, &query, id).UIntValue, FF_SUCCESS);
    EXPECT_EQ(std::string(cut, 6), "Rend##");
    GetStringStruct noBuffer{21, {nullptr, 4}};
    EXPECT_EQ(host_.CallPointer(FF_GET_PARAMETER_DISPLAY_NAME, &noBuffer, id).UIntValue, FF_FAIL);

    // Element values live in the instance's own table.
    SetParameterElementValueStruct element{0, 1, FFMixedFromUInt(FFFloatBits(9.0f))};
    EXPECT_EQ(host_.CallPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &element, id).UIntValue, FF_SUCCESS);
    GetParameterElementValueStruct elementQuery{0, 1};
    EXPECT_EQ(host_.CallPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &elementQuery, id).UIntValue, FFFloatBits(9.0f));
    // With no instance the same query still answers 1.0, so the 9.0 written above stayed in this
    // instance and did not reach the shared defaults.
    EXPECT_EQ(host_.CallPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &elementQuery, nullptr).UIntValue, FFFloatBits(1.0f));
    SetParameterElementValueStruct badElement{0, 4, FFMixedFromUInt(0)};
    EXPECT_EQ(host_.CallPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &badElement, id).UIntValue, FF_FAIL);

    // Host state setters.
    EXPECT_TRUE(instance->SetBeatInfo(128.0f, 0.25f));
    EXPECT_FALSE(instance->SetBeatInfo(std::numeric_limits<float>::quiet_NaN(), 0.25f));
    EXPECT_TRUE(instance->SetHostInfo("Test Host", "1.0"));
    EXPECT_TRUE(instance->SetHostInfo(nullptr, nullptr));
    EXPECT_TRUE(instance->SetSampleRate(48000));
    EXPECT_TRUE(instance->SetTime(12.5));
    EXPECT_FALSE(instance->SetTime(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(instance->Resize(64, 36));
    // These codes take their data from a record behind the pointer, so a null one must be refused
    // before anything is read from it.
    for (FFUInt32 code : {FF_SET_TIME, FF_SET_BEAT_INFO, FF_SET_HOST_INFO, FF_RESIZE, FF_PROCESS_OPENGL})
        EXPECT_EQ(host_.CallPointer(code, nullptr, id).UIntValue, FF_FAIL) << "code " << code;
    EXPECT_EQ(host_.CallValue(FF_CONNECT, 0, id).UIntValue, FF_SUCCESS);
    EXPECT_EQ(host_.CallValue(FF_DISCONNECT, 0, id).UIntValue, FF_SUCCESS);
}

// No route lets a NaN or an infinity into an instance: parameter values (code 8), element
// values (code 37), host time (code 20) and beat info (code 38) refuse them and keep the
// value they had.
TEST_F(PluginLifecycle, EveryRouteRefusesNonFiniteValues) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    FFInstanceID id = instance->Id();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    GetParameterElementValueStruct elementQuery{0, 1};
    // Kept as raw bits and read from the plug-in, so the test does not depend on what the default
    // is and compares exactly.
    const FFUInt32 elementBefore = host_.CallPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &elementQuery, id).UIntValue;
    ASSERT_TRUE(instance->SetParameter(2, 0.25f));

    // Both signs of infinity are tried because a check against an upper limit alone would let the
    // negative one through.
    for (float bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(instance->SetParameter(2, bad));
        EXPECT_FLOAT_EQ(instance->GetParameter(2), 0.25f);

        // The value travels as the bit pattern of a float inside an integer field, so a NaN
        // arrives unchanged and the plug-in must recognise it from the bits.
        SetParameterElementValueStruct element{0, 1, FFMixedFromUInt(FFFloatBits(bad))};
        EXPECT_EQ(host_.CallPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &element, id).UIntValue, FF_FAIL);
        EXPECT_EQ(host_.CallPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &elementQuery, id).UIntValue, elementBefore);

        EXPECT_FALSE(instance->SetTime(static_cast<double>(bad)));
        // Tempo and position are spoiled one at a time with the other finite, so a check on just
        // one of them would fail here.
        EXPECT_FALSE(instance->SetBeatInfo(bad, 0.5f));
        EXPECT_FALSE(instance->SetBeatInfo(120.0f, bad));
    }
    // Huge but finite values are values.
    SetParameterElementValueStruct huge{0, 1, FFMixedFromUInt(FFFloatBits(3.0e38f))};
    EXPECT_EQ(host_.CallPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &huge, id).UIntValue, FF_SUCCESS);
}

TEST_F(PluginLifecycle, HandleIsDeadAfterDeinstantiate) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    // The handle is copied while the instance lives, so the raw calls below can send it after the
    // teardown. Parameter 0 is a valid index, which leaves the dead handle as the reason for
    // failure.
    FFInstanceID id = instance->Id();
    ASSERT_TRUE(instance->Deinstantiate());
    EXPECT_EQ(host_.CallValue(FF_GET_PARAMETER, 0, id).UIntValue, FF_FAIL);
    // A second teardown of the same handle must be refused, not run again on freed state.
    EXPECT_EQ(host_.CallValue(FF_DEINSTANTIATE_GL, 0, id).UIntValue, FF_FAIL);
}

TEST_F(PluginLifecycle, InstancesSurviveThePrototype) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    // The prototype goes away while the instance is alive; setting a parameter and drawing
    // afterwards show that the instance does not lean on it.
    EXPECT_TRUE(host_.Deinitialise());
    EXPECT_TRUE(instance->SetParameter("Contrast", 0.7f));
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    EXPECT_TRUE(instance->ProcessFrame(input, target));
    EXPECT_EQ(host_.ParameterCount(), 22u);  // a fresh prototype answers
}

TEST_F(PluginLifecycle, FirstFrameWithoutConnectWorks) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    EXPECT_TRUE(instance->ProcessFrame(input, target));
    // The second frame runs on whatever the first one set up, so a first frame that leaves the
    // instance unusable is caught too.
    EXPECT_TRUE(instance->ProcessFrame(input, target));
}

TEST_F(PluginLifecycle, ZeroViewportInstantiatesAndDraws) {
    // A 0 x 0 viewport gives no usable size, so the 16 x 16 frame has to supply it. Success is
    // checked here, not the pixels.
    auto instance = Instantiate(0, 0);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(16, 16));
    auto target = qvhost::HostFramebuffer::Create(16, 16);
    EXPECT_TRUE(instance->ProcessFrame(input, target));
}

// Frame records a frame cannot be drawn from: refused, host framebuffer untouched.
TEST_F(PluginLifecycle, BadFrameRecordsFailWithoutDrawing) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    // A known colour is laid down first, so a draw or a clear by a refused call would show as a
    // difference from the saved pixels.
    target.Clear(0.2f, 0.4f, 0.6f, 1.0f);
    const auto untouched = target.ReadRGBA8();

    // The size cases keep this valid texture name, so the zero in the record is the sole reason to
    // refuse them.
    const FFGLTextureStruct good = input.Record();
    struct Case {
        const char* what;
        FFGLTextureStruct texture;
    } cases[] = {
        {"zero visible width", {0, 18, 32, 18, good.Handle}},
        {"zero allocated width", {32, 18, 0, 18, good.Handle}},
        {"zero allocated height", {32, 18, 32, 0, good.Handle}},
        {"texture name 0", {32, 18, 32, 18, 0}},
        {"a name that is no texture (GL error if bound)", {32, 18, 32, 18, 60000}},
    };
    target.BindForFrame();
    for (const Case& c : cases)
        EXPECT_EQ(instance->ProcessFrame(&c.texture, target.Framebuffer()), FF_FAIL) << c.what;
    EXPECT_EQ(instance->ProcessFrame(nullptr, target.Framebuffer()), FF_FAIL) << "null texture entry";

    // Three broken lists follow: a count of 0, a count of 1 whose entry is null, and a count of 1
    // with no list at all. Each must be caught before a texture record is read.
    ProcessOpenGLStruct noInputs{0, nullptr, target.Framebuffer()};
    EXPECT_EQ(host_.CallPointer(FF_PROCESS_OPENGL, &noInputs, instance->Id()).UIntValue, FF_FAIL);
    FFGLTextureStruct* nullEntry = nullptr;
    ProcessOpenGLStruct nullList{1, &nullEntry, target.Framebuffer()};
    EXPECT_EQ(host_.CallPointer(FF_PROCESS_OPENGL, &nullList, instance->Id()).UIntValue, FF_FAIL);
    ProcessOpenGLStruct missingList{1, nullptr, target.Framebuffer()};
    EXPECT_EQ(host_.CallPointer(FF_PROCESS_OPENGL, &missingList, instance->Id()).UIntValue, FF_FAIL);

    // One comparison at the end covers all the refused calls above, since any of them drawing
    // would have changed the target.
    EXPECT_EQ(target.ReadRGBA8(), untouched);
}

// An allocation smaller than the visible size is read as the visible size.
TEST_F(PluginLifecycle, AllocatedSizeBelowVisibleSizeIsClamped) {
    auto instance = Instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    // The two frames are compared byte for byte, so Grain is turned off before either is drawn.
    ASSERT_TRUE(instance->SetParameter("Grain", 0.0f));
    auto input = qvhost::InputTexture::Create(qvtest::RampPicture(32, 18));
    auto target = qvhost::HostFramebuffer::Create(32, 18);
    ASSERT_TRUE(instance->ProcessFrame(input, target));
    const auto exact = target.ReadRGBA8();

    FFGLTextureStruct understated = input.Record();
    // Taken literally, 32 / 16 and 18 / 9 would put the picture's edge at texture coordinate 2,
    // outside the texture. Raised to 32 x 18 the edge is at 1, and the result must equal the frame
    // drawn from the exact record.
    understated.HardwareWidth = 16;
    understated.HardwareHeight = 9;
    target.BindForFrame();
    EXPECT_EQ(instance->ProcessFrame(&understated, target.Framebuffer()), FF_SUCCESS);
    EXPECT_EQ(target.ReadRGBA8(), exact);
}

}  // namespace
