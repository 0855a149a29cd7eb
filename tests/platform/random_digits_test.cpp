// Hex digits of bytes, and random ones.
#include "platform/random_digits.h"

#include <gtest/gtest.h>

#include <string>

TEST(HexDigits, TwoLowercaseDigitsAByte) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(HexDigits(bytes, 4), "000fa5ff");
    EXPECT_TRUE(IsHexDigits("000fa5ff", 8));
    for (const char* other : {"000fa5f", "000fa5ff0", "000FA5FF", "000fa5fg"})
        EXPECT_FALSE(IsHexDigits(other, 8)) << other;
}

// Random digits come as many as asked, past 32 bytes too, and differ from call to call.
TEST(RandomHexDigits, AsManyAsAskedAndNeverTheSame) {
    for (const size_t count : {size_t{1}, size_t{8}, size_t{16}, size_t{33}}) {
        const std::string one = RandomHexDigits(count), other = RandomHexDigits(count);
        EXPECT_TRUE(IsHexDigits(one, 2 * count)) << one;
        if (count >= 8) {
            EXPECT_NE(one, other);
        }
    }
}
