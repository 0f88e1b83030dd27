// plugMain's answers to the codes that need no GL: identity, parameter definitions,
// capabilities, and the refusals for missing instances, bad indices and null records.
#include <gtest/gtest.h>

#include "tests/case_names.h"

#include <cstring>
#include <string>

#include "platform/ffgl.h"
#include "platform/ffgl_dispatch.h"

namespace {

// Sends one code and reads the answer as an unsigned number: a status, a count, or the bits of a
// float, which callers turn back with FFFloatFromBits. Without an id the call is addressed to the
// plugin and not to an instance.
FFUInt32 Call(FFUInt32 code, FFMixed input, FFInstanceID id = nullptr) {
    return DispatchPlugMain(code, input, id).UIntValue;
}

// Same call for codes that answer with a pointer to text; here a refusal shows as null and not as
// FF_FAIL.
const char* Text(FFUInt32 code, FFMixed input, FFInstanceID id = nullptr) {
    return static_cast<const char*>(DispatchPlugMain(code, input, id).PointerValue);
}

TEST(Dispatcher, InfoRecordsIdentifyThePlugin) {
    const auto* info = static_cast<const PluginInfoStruct*>(DispatchPlugMain(FF_GET_INFO, FFMixedFromUInt(0), nullptr).PointerValue);
    ASSERT_NE(info, nullptr);
    // The id is exactly four characters and is compared by length, so the check does not depend on
    // a terminator behind it.
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QVN7");
    // The name field has 16 bytes: 11 characters and five zeros. The length is passed explicitly
    // because a string built from the literal alone would end at the first zero.
    EXPECT_EQ(std::string(info->PluginName, 16), std::string("Quor Vantor\0\0\0\0\0", 16));
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(info->PluginType, FF_EFFECT);

    const auto* extended =
        static_cast<const PluginExtendedInfoStruct*>(DispatchPlugMain(FF_GET_EXTENDED_INFO, FFMixedFromUInt(0), nullptr).PointerValue);
    ASSERT_NE(extended, nullptr);
    // The reported version is the CMake project version's major and minor.
    EXPECT_EQ(extended->PluginMajorVersion, static_cast<FFUInt32>(QV_PROJECT_VERSION_MAJOR));
    EXPECT_EQ(extended->PluginMinorVersion, static_cast<FFUInt32>(QV_PROJECT_VERSION_MINOR));
    EXPECT_STREQ(extended->Description, "");
    EXPECT_STREQ(extended->About, "");
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

// One query whose input and answer are both plain numbers. The text in what labels a failure and
// also supplies the name of the generated test, so it must stay distinct from the others.
struct ScalarCase {
    const char* what;
    FFUInt32 code;
    FFUInt32 input;
    FFUInt32 expected;
};

class DispatcherScalar : public ::testing::TestWithParam<ScalarCase> {};

// Passes no instance handle, so a successful answer about a parameter can come only from the
// prototype.
TEST_P(DispatcherScalar, AnswersWithoutInstance) {
    const ScalarCase& c = GetParam();
    EXPECT_EQ(Call(c.code, FFMixedFromUInt(c.input)), c.expected) << c.what;
}

// The effect has 22 parameters, so index 21 is the last valid one and 22 the first that must be
// refused. A plain float counts as one element, while Material, at index 15, has twelve. Enabling
// a capability fails even for set time, which the capability query reports as supported: the two
// codes answer independently.
INSTANTIATE_TEST_SUITE_P(
    Codes, DispatcherScalar,
    ::testing::Values(
        ScalarCase{"initialise", FF_INITIALISE_V2, 0, FF_SUCCESS},
        ScalarCase{"parameter count", FF_GET_NUM_PARAMETERS, 0, 22},
        ScalarCase{"type of Palette (option)", FF_GET_PARAMETER_TYPE, 0, FF_TYPE_OPTION},
        ScalarCase{"type of Blur (float)", FF_GET_PARAMETER_TYPE, 1, FF_TYPE_STANDARD},
        ScalarCase{"type out of range", FF_GET_PARAMETER_TYPE, 22, FF_FAIL},
        ScalarCase{"default out of range", FF_GET_PARAMETER_DEFAULT, 22, FF_FAIL},
        ScalarCase{"capability set time", FF_GET_PLUGIN_CAPS, FF_CAP_SET_TIME, 1},
        ScalarCase{"capability minimum inputs", FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES, 1},
        ScalarCase{"capability maximum inputs", FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
        ScalarCase{"capability top-left orientation", FF_GET_PLUGIN_CAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0},
        ScalarCase{"unknown capability", FF_GET_PLUGIN_CAPS, 77, 0},
        ScalarCase{"enable capability 16", FF_ENABLE_PLUGIN_CAP, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, FF_FAIL},
        ScalarCase{"enable capability 5", FF_ENABLE_PLUGIN_CAP, FF_CAP_SET_TIME, FF_FAIL},
        ScalarCase{"elements of Palette", FF_GET_NUM_PARAMETER_ELEMENTS, 0, 4},
        ScalarCase{"elements of Material", FF_GET_NUM_PARAMETER_ELEMENTS, 15, 12},
        ScalarCase{"elements of a float", FF_GET_NUM_PARAMETER_ELEMENTS, 1, 1},
        ScalarCase{"elements out of range", FF_GET_NUM_PARAMETER_ELEMENTS, 22, FF_FAIL},
        ScalarCase{"usage", FF_GET_PARAMETER_USAGE, 3, 0},
        ScalarCase{"usage out of range", FF_GET_PARAMETER_USAGE, 22, FF_FAIL},
        ScalarCase{"visibility", FF_GET_PARAMETER_VISIBILITY, 21, 1},
        ScalarCase{"visibility out of range", FF_GET_PARAMETER_VISIBILITY, 22, FF_FAIL},
        ScalarCase{"file extensions", FF_GET_NUM_FILE_EXTENSIONS, 0, 0},
        ScalarCase{"element separators", FF_GET_NUM_ELEMENT_SEPARATORS, 0, 0},
        ScalarCase{"thumbnail without record", FF_GET_THUMBNAIL, 0, FF_FAIL},
        ScalarCase{"instantiate without viewport", FF_INSTANTIATE_GL, 0, FF_FAIL},
        ScalarCase{"unknown code 1", 1, 0, FF_FAIL},
        ScalarCase{"unknown code 3", 3, 0, FF_FAIL},
        ScalarCase{"unknown code 99", 99, 0, FF_FAIL},
        // Codes that need an instance, called without one.
        ScalarCase{"display text", FF_GET_PARAMETER_DISPLAY, 0, FF_FAIL},
        ScalarCase{"set parameter", FF_SET_PARAMETER, 0, FF_FAIL},
        ScalarCase{"get parameter", FF_GET_PARAMETER, 0, FF_FAIL},
        ScalarCase{"input status", FF_GET_IN_PARAMETER_STATUS, 0, FF_FAIL},
        ScalarCase{"process frame", FF_PROCESS_OPENGL, 0, FF_FAIL},
        ScalarCase{"de-instantiate", FF_DEINSTANTIATE_GL, 0, FF_FAIL},
        ScalarCase{"set time", FF_SET_TIME, 0, FF_FAIL},
        ScalarCase{"connect", FF_CONNECT, 0, FF_FAIL},
        ScalarCase{"disconnect", FF_DISCONNECT, 0, FF_FAIL},
        ScalarCase{"resize", FF_RESIZE, 0, FF_FAIL},
        ScalarCase{"set element value", FF_SET_PARAMETER_ELEMENT_VALUE, 0, FF_FAIL},
        ScalarCase{"beat info", FF_SET_BEAT_INFO, 0, FF_FAIL},
        ScalarCase{"host info", FF_SET_HOST_INFO, 0, FF_FAIL},
        ScalarCase{"sample rate", FF_SET_SAMPLE_RATE, 48000, FF_FAIL},
        ScalarCase{"parameter events", FF_GET_PARAMETER_EVENTS, 0, FF_FAIL},
        ScalarCase{"display name", FF_GET_PARAMETER_DISPLAY_NAME, 0, FF_FAIL}),
    [](const auto& test) { return qvtest::CaseName(test.param.what); });

// Names are looked up by index without an instance, from the first parameter to the last, 21.
// Index 22 and the two codes the plugin has no text for answer null.
TEST(Dispatcher, NamesAndDefaultsComeFromThePrototype) {
    EXPECT_STREQ(Text(FF_GET_PARAMETER_NAME, FFMixedFromUInt(0)), "Palette");
    EXPECT_STREQ(Text(FF_GET_PARAMETER_NAME, FFMixedFromUInt(7)), "Motion_Mode");
    EXPECT_STREQ(Text(FF_GET_PARAMETER_NAME, FFMixedFromUInt(21)), "Render_Scale");
    EXPECT_EQ(Text(FF_GET_PARAMETER_NAME, FFMixedFromUInt(22)), nullptr);
    EXPECT_EQ(Text(FF_GET_PLUGIN_SHORT_NAME, FFMixedFromUInt(0)), nullptr);
    EXPECT_EQ(Text(FF_GET_FILE_EXTENSION, FFMixedFromUInt(0)), nullptr);

    // Blur's default 3 lies outside 0..1 and is reported unclamped.
    EXPECT_FLOAT_EQ(FFFloatFromBits(Call(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(1))), 3.0f);
    // Contrast's default travels as the bit pattern of 0.5 in the unsigned result, so comparing
    // the raw number would be meaningless.
    EXPECT_FLOAT_EQ(FFFloatFromBits(Call(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(2))), 0.5f);
}

// After the prototype is destroyed, the next parameter query has to build a new one with the same
// list. Repeating the de-initialise call must also succeed.
TEST(Dispatcher, DeinitialiseThenQueryBuildsAFreshPrototype) {
    // Makes sure a prototype exists, so that the first de-initialise call below has something to
    // destroy.
    ASSERT_NE(PrototypeAccess().Get(), nullptr);
    EXPECT_EQ(Call(FF_DEINITIALISE, FFMixedFromUInt(0)), FF_SUCCESS);
    EXPECT_EQ(Call(FF_GET_NUM_PARAMETERS, FFMixedFromUInt(0)), 22u);
    EXPECT_STREQ(Text(FF_GET_PARAMETER_NAME, FFMixedFromUInt(18)), "Scope");
    EXPECT_EQ(Call(FF_DEINITIALISE, FFMixedFromUInt(0)), FF_SUCCESS);
    EXPECT_EQ(Call(FF_DEINITIALISE, FFMixedFromUInt(0)), FF_SUCCESS);  // nothing left to destroy
}

// Queries about parameters and capabilities may build the prototype; the codes in the loop, an
// unknown one among them, must leave it absent.
TEST(Dispatcher, OnlyParameterAndCapabilityQueriesCreateThePrototype) {
    // The prototype is shared by the whole process, so one left by an earlier test has to go first
    // or the checks in the loop would fail.
    ASSERT_EQ(Call(FF_DEINITIALISE, FFMixedFromUInt(0)), FF_SUCCESS);
    for (FFUInt32 code : std::initializer_list<FFUInt32>{FF_GET_INFO, FF_GET_EXTENDED_INFO, FF_PROCESS_OPENGL, FF_SET_PARAMETER,
                          FF_GET_PARAMETER_DISPLAY, FF_SET_TIME, FF_ENABLE_PLUGIN_CAP, FF_GET_THUMBNAIL,
                          FF_GET_SEPARATOR_ELEMENT_INDEX, FFUInt32{99}}) {
        // The answer is ignored; only the side effect matters here.
        Call(code, FFMixedFromUInt(0));
        EXPECT_FALSE(HasPrototypeInstance()) << "code " << code;
    }
    EXPECT_EQ(Call(FF_GET_PARAMETER_USAGE, FFMixedFromUInt(0)), 0u);
    EXPECT_TRUE(HasPrototypeInstance());
    // Destroys the prototype again, so that the capability query below is seen to create it on its
    // own.
    ASSERT_EQ(Call(FF_DEINITIALISE, FFMixedFromUInt(0)), FF_SUCCESS);
    EXPECT_EQ(Call(FF_GET_PLUGIN_CAPS, FFMixedFromUInt(FF_CAP_SET_TIME)), 1u);
    EXPECT_TRUE(HasPrototypeInstance());
}

// The record carries the parameter index in and the range out through the same pointer.
TEST(Dispatcher, RangeRecords) {
    // The -5 values lie outside both expected ranges, so a handler that reports success without
    // writing cannot pass.
    GetRangeStruct range{1, {-5.0f, -5.0f}};
    EXPECT_EQ(Call(FF_GET_RANGE, FFMixedFromPointer(&range)), FF_SUCCESS);
    EXPECT_FLOAT_EQ(range.range.min, 0.0f);
    EXPECT_FLOAT_EQ(range.range.max, 12.0f);

    GetRangeStruct option{0, {-5.0f, -5.0f}};  // options keep the table's 0..1
    EXPECT_EQ(Call(FF_GET_RANGE, FFMixedFromPointer(&option)), FF_SUCCESS);
    EXPECT_FLOAT_EQ(option.range.max, 1.0f);

    // Index 17 is Inertia, whose range ends at 2, which shows that an upper bound other than 1 or
    // 12 also gets through.
    GetRangeStruct inertia{17, {}};
    EXPECT_EQ(Call(FF_GET_RANGE, FFMixedFromPointer(&inertia)), FF_SUCCESS);
    EXPECT_FLOAT_EQ(inertia.range.max, 2.0f);

    // Both a bad index and a missing record must be refused.
    GetRangeStruct outOfRange{22, {}};
    EXPECT_EQ(Call(FF_GET_RANGE, FFMixedFromPointer(&outOfRange)), FF_FAIL);
    EXPECT_EQ(Call(FF_GET_RANGE, FFMixedFromPointer(nullptr)), FF_FAIL);
}

// The record names a parameter and then an element within it. The same record serves the name
// query and the value query.
TEST(Dispatcher, OptionElements) {
    // Element 3 of Palette is its last label; its value equals its position and comes back as
    // float bits.
    GetParameterElementNameStruct query{0, 3};
    EXPECT_STREQ(Text(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&query)), "Night");
    EXPECT_FLOAT_EQ(FFFloatFromBits(Call(FF_GET_PARAMETER_ELEMENT_VALUE, FFMixedFromPointer(&query))), 3.0f);

    // Index 19 is Mask_Source, so the lookup is shown to follow the parameter number and not only
    // the first option.
    GetParameterElementNameStruct label{19, 0};
    EXPECT_STREQ(Text(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&label)), "Alpha (QuorAlpha)");

    // Palette has elements 0 to 3, so 4 is the first invalid one. The name query refuses with
    // null, the value query with FF_FAIL.
    GetParameterElementNameStruct badElement{0, 4};
    EXPECT_EQ(Text(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&badElement)), nullptr);
    EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_VALUE, FFMixedFromPointer(&badElement)), FF_FAIL);
    GetParameterElementNameStruct badParam{22, 0};
    EXPECT_EQ(Text(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&badParam)), nullptr);
    EXPECT_EQ(Text(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(nullptr)), nullptr);
    EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_VALUE, FFMixedFromPointer(nullptr)), FF_FAIL);
}

// Covers record-based codes for which this plugin has no content, and the difference between an
// empty answer and a refusal.
TEST(Dispatcher, GroupThumbnailAndSeparator) {
    // Filled with a marker so that any write into the buffer would show.
    char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    GetStringStruct group{2, {buffer, sizeof buffer}};
    EXPECT_EQ(Call(FF_GET_PARAMETER_GROUP, FFMixedFromPointer(&group)), FF_SUCCESS);
    EXPECT_EQ(buffer[0], 'x');  // empty group: nothing copied
    // A record without a buffer is refused even though its size says 8 and its parameter is the
    // valid one used above.
    GetStringStruct noBuffer{2, {nullptr, 8}};
    EXPECT_EQ(Call(FF_GET_PARAMETER_GROUP, FFMixedFromPointer(&noBuffer)), FF_FAIL);
    EXPECT_EQ(Call(FF_GET_PARAMETER_GROUP, FFMixedFromPointer(nullptr)), FF_FAIL);

    // The call fails, yet it still sets both sizes to 0, so a host that reads the record anyway
    // finds no image size of 64 by 64.
    GetThumbnailStruct thumbnail{64, 64, nullptr};
    EXPECT_EQ(Call(FF_GET_THUMBNAIL, FFMixedFromPointer(&thumbnail)), FF_FAIL);
    EXPECT_EQ(thumbnail.width, 0u);
    EXPECT_EQ(thumbnail.height, 0u);

    // Agrees with the separator count of 0 in the scalar cases: there is no first separator to ask
    // for.
    GetParameterElementSeparatorStruct separator{0, 0};
    EXPECT_EQ(Call(FF_GET_SEPARATOR_ELEMENT_INDEX, FFMixedFromPointer(&separator)), FF_FAIL);
}

// A handle that is not null but was never given out by the plugin must be refused.
TEST(Dispatcher, ForeignInstanceHandleIsRefused) {
    // The address of a local int is a valid pointer to something that is no effect, so the
    // dispatcher has to reject it without using that memory as an instance.
    int notAnInstance = 0;
    EXPECT_EQ(Call(FF_GET_PARAMETER, FFMixedFromUInt(0), &notAnInstance), FF_FAIL);
    // If this were accepted, the plugin would try to destroy a variable on the stack.
    EXPECT_EQ(Call(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0), &notAnInstance), FF_FAIL);
    // Per-instance tables fall back to the prototype only without a handle.
    EXPECT_EQ(Call(FF_GET_NUM_PARAMETER_ELEMENTS, FFMixedFromUInt(0), &notAnInstance), FF_FAIL);
}

}  // namespace
