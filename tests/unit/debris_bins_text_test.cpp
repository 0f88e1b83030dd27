// The debris bins pass builds its 24-bit words of piece bits with integer shifts: exp2 is only
// guaranteed to within a few ULP, and at 2^23 one ULP is a whole bit, so a conforming driver
// could set a neighbouring piece's bit or lose one. The words reach the float target exactly
// because every sum of distinct bits below 2^24 is a float integer.
#include <gtest/gtest.h>

#include <string>

#include "shaders/debris_bins.h"

namespace {

TEST(DebrisBinsText, BitWordsAreBuiltFromIntegerShiftsNotExp2) {
    const std::string text = kDebrisBinsFS;
    EXPECT_EQ(text.find("exp2("), std::string::npos);
    EXPECT_NE(text.find("1u << uint( i % 24 )"), std::string::npos);
}

}  // namespace
