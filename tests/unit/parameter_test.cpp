// Parameter rules: option truncation and fallback, unclamped float storage, host-table
// defaults, display text (its buffer per thread) and display names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "effects/imag_vantor.h"
#include "shell/effect.h"
#include "shell/param.h"

namespace {

using ffglqs::Param;
using ffglqs::ParamOption;
using ffglqs::ParamRange;

// A quick-start effect that only declares parameters.
class ParamsOnlyEffect : public ffglqs::Effect {
public:
    using ffglqs::Effect::AddParam;
};

// The stored value differs from the sent one where the sent value selects no element; element is
// the index the stored value truncates to.
struct OptionCase {
    float sent;
    float stored;
    size_t element;
};

class OptionValues : public ::testing::TestWithParam<OptionCase> {};

// The option starts at element 1, so a fallback to element 0 can be told from a rejected call that
// leaves the old value in place.
TEST_P(OptionValues, TruncateOrFallBackToFirstElement) {
    auto option = ParamOption::Create("Palette", {{"a"}, {"b"}, {"c"}, {"d"}}, 1);
    option->SetValue(GetParam().sent);
    EXPECT_FLOAT_EQ(option->GetValue(), GetParam().stored);
    EXPECT_EQ(option->GetCurrentElementIndex(), GetParam().element);
}

// The fraction is kept in storage and dropped for the index: 2.7 stays 2.7 and selects element 2.
// -0.5 truncates to 0 and is therefore valid, while -1 and 4 lie outside the four elements and
// store 0. NaN, infinity and 1e30 have no defined conversion to an integer index, so they take the
// fallback as well.
INSTANTIATE_TEST_SUITE_P(Cases, OptionValues,
                         ::testing::Values(OptionCase{2.0f, 2.0f, 2}, OptionCase{2.7f, 2.7f, 2},
                                           OptionCase{3.99f, 3.99f, 3}, OptionCase{-0.5f, -0.5f, 0},
                                           OptionCase{7.0f, 0.0f, 0}, OptionCase{4.0f, 0.0f, 0},
                                           OptionCase{-1.0f, 0.0f, 0},
                                           OptionCase{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
                                           OptionCase{std::numeric_limits<float>::infinity(), 0.0f, 0},
                                           OptionCase{1e30f, 0.0f, 0}));

// A default index beyond the list behaves like an invalid value sent later: the first element is
// chosen.
TEST(Params, OptionCreationUsesDefaultIndexOrZero) {
    auto valid = ParamOption::Create("o", {{"a"}, {"b"}}, 1);
    EXPECT_FLOAT_EQ(valid->GetValue(), 1.0f);
    EXPECT_EQ(valid->GetCurrentElementName(), "b");
    auto outside = ParamOption::Create("o", {{"a"}, {"b"}}, 5);
    EXPECT_FLOAT_EQ(outside->GetValue(), 0.0f);
    EXPECT_EQ(outside->GetCurrentElementName(), "a");
}

// The range does not limit what is stored, so code that reads a value must cope with numbers on
// either side of it.
TEST(Params, FloatValuesAreStoredUnclamped) {
    auto blur = ParamRange::Create("Blur", 3.0f, {0.0f, 12.0f});
    blur->SetValue(12.5f);
    EXPECT_FLOAT_EQ(blur->GetValue(), 12.5f);
    blur->SetValue(-4.0f);
    EXPECT_FLOAT_EQ(blur->GetValue(), -4.0f);
}

// Entries are numbered in the order of the AddParam calls, which the indices below rely on.
TEST(Params, HostTableReportsDefaultsAndRanges) {
    ParamsOnlyEffect effect;
    effect.AddParam(ParamRange::Create("Wide", 3.0f, {0.0f, 12.0f}));
    effect.AddParam(ParamRange::Create("Below", -2.0f, {-4.0f, 4.0f}));
    effect.AddParam(ParamRange::Create("Inside", 0.25f, {0.0f, 1.0f}));
    effect.AddParam(ParamOption::Create("Choice", {{"x"}, {"y"}, {"z"}}, 2));

    EXPECT_FLOAT_EQ(effect.GetParamEntry(0)->defaultValue, 3.0f);
    EXPECT_FLOAT_EQ(effect.GetParamEntry(0)->range.max, 12.0f);
    EXPECT_FLOAT_EQ(effect.GetParamEntry(1)->defaultValue, -2.0f);
    EXPECT_FLOAT_EQ(effect.GetParamEntry(1)->range.min, -4.0f);
    EXPECT_FLOAT_EQ(effect.GetParamEntry(2)->defaultValue, 0.25f);

    // An option's default is its element index, and each element's value is its index too. The
    // range maximum stays 1 even though the default here is 2, so it says nothing about the number
    // of elements.
    const FFGLParameterEntry* choice = effect.GetParamEntry(3);
    EXPECT_EQ(choice->type, static_cast<FFUInt32>(FF_TYPE_OPTION));
    EXPECT_FLOAT_EQ(choice->defaultValue, 2.0f);
    ASSERT_EQ(choice->elements.size(), 3u);
    EXPECT_EQ(choice->elements[1].name, "y");
    EXPECT_FLOAT_EQ(choice->elements[1].value, 1.0f);
    EXPECT_FLOAT_EQ(choice->range.max, 1.0f);

    // Host set calls: bad index fails, values are stored as sent.
    EXPECT_EQ(effect.SetFloatParameter(4, 1.0f), FF_FAIL);
    // With four parameters, index 4 is the first bad one: setting it fails and reading it gives 0.
    // Text calls on a float parameter fail or return null.
    EXPECT_EQ(effect.SetFloatParameter(0, 12.5f), FF_SUCCESS);
    EXPECT_FLOAT_EQ(effect.GetFloatParameter(0), 12.5f);
    EXPECT_FLOAT_EQ(effect.GetFloatParameter(4), 0.0f);
    EXPECT_EQ(effect.SetTextParameter(0, "text"), FF_FAIL);
    EXPECT_EQ(effect.GetTextParameter(0), nullptr);
}

// The expected text must not exceed 16 characters, since the test copies it into a 16-byte array.
struct DisplayCase {
    float value;
    const char* expected;  // at most 16 characters, compared over the whole buffer
};

class DisplayText : public ::testing::TestWithParam<DisplayCase> {};

// Text that fills all 16 characters leaves no room for a terminator, so the strings are built with
// an explicit length. The zero-filled array also requires the bytes after a shorter text to be
// zero.
TEST_P(DisplayText, PrintfFloatCutTo16Characters) {
    ParamsOnlyEffect effect;
    effect.AddParam(ParamRange::Create("Value", 0.0f, {0.0f, 1.0f}));
    effect.SetFloatParameter(0, GetParam().value);
    const char* text = effect.GetParameterDisplay(0);
    ASSERT_NE(text, nullptr);
    char expected[16] = {};
    std::memcpy(expected, GetParam().expected, std::strlen(GetParam().expected));
    EXPECT_EQ(std::string(text, 16), std::string(expected, 16));
}

// The float nearest to 1e12 is 999999995904. Printed with six decimals it takes 19 characters, and
// the cut to 16 leaves three decimals.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayText,
                         ::testing::Values(DisplayCase{0.5f, "0.500000"}, DisplayCase{2.0f, "2.000000"},
                                           DisplayCase{-3.25f, "-3.250000"},
                                           DisplayCase{1e12f, "999999995904.000"}));

// An option shows its number rather than the element name "z", and an index past the end gives
// null instead of an empty text.
TEST(Params, DisplayTextOfOptionAndBadIndex) {
    ParamsOnlyEffect effect;
    effect.AddParam(ParamOption::Create("Choice", {{"x"}, {"y"}, {"z"}}, 2));
    EXPECT_STREQ(effect.GetParameterDisplay(0), "2.000000");
    EXPECT_EQ(effect.GetParameterDisplay(1), nullptr);
}

// A host that renders from two threads queries display text on both: the text one thread got
// stays valid until that thread's next query, whatever the other thread asks meanwhile.
TEST(Params, DisplayTextIsKeptPerThread) {
    // Different values in the two effects make it visible if one thread's query overwrites the
    // other's text.
    ParamsOnlyEffect first, second;
    first.AddParam(ParamRange::Create("Value", 0.25f, {0.0f, 1.0f}));
    second.AddParam(ParamRange::Create("Value", 0.75f, {0.0f, 1.0f}));
    const char* mine = first.GetParameterDisplay(0);
    ASSERT_NE(mine, nullptr);
    const char* theirs = nullptr;
    std::string theirText;
    // The text is copied inside the thread because a buffer kept per thread ends with its thread.
    // After the join only the pointer's value is used.
    std::thread other([&] {
        theirs = second.GetParameterDisplay(0);
        theirText = theirs ? theirs : "";
    });
    // Joining first makes the other thread's writes to theirs and theirText visible here and ends
    // the race on them.
    other.join();
    EXPECT_EQ(theirText, "0.750000");
    EXPECT_STREQ(mine, "0.250000");
    // The casts make gtest compare and print plain addresses; given a const char*, a failure
    // message would read the characters of a buffer that may be gone.
    EXPECT_NE(static_cast<const void*>(mine), static_cast<const void*>(theirs));
}

TEST(Params, DisplayNamesReplaceUnderscores) {
    IMAG_Vantor effect;
    // Looks an entry up by its internal name, which keeps the underscores, and returns its display
    // name. A name that is not found gives a marker text, so the failure message shows the cause.
    auto displayNameOf = [&](const std::string& name) {
        for (FFUInt32 i = 0; i < effect.GetNumParams(); ++i)
            if (effect.GetParamEntry(i)->name == name)
                return effect.GetParamEntry(i)->displayName;
        return std::string("<missing>");
    };
    EXPECT_EQ(displayNameOf("Luma_Key"), "Luma Key");
    EXPECT_EQ(displayNameOf("Motion_Sens"), "Motion Sens");
    EXPECT_EQ(displayNameOf("Render_Scale"), "Render Scale");
    EXPECT_EQ(displayNameOf("Volume_3D"), "Volume 3D");
    EXPECT_EQ(displayNameOf("Blur"), "Blur");
    EXPECT_EQ(effect.GetParamEntry(0)->pendingEvents, 0u);  // renamed without notifying the host
}

}  // namespace
