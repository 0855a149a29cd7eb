// Random hex digits.
#include "platform/random_digits.h"

#include <gtest/gtest.h>

#include <string>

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
