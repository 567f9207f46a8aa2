// Built with -funsigned-char (see tests/CMakeLists.txt): text hashes, and with them the order in
// which hash maps store their entries, must not depend on the signedness of char.
#include "containers/DefaultHashGenerator.h"
#include "containers/HashMap.h"

#include <gtest/gtest.h>

#include <climits>

static_assert(CHAR_MIN == 0, "this test must be built with unsigned char");

TEST(DefaultHashGeneratorUnsignedChar, HighBytesStillCountAsNegative)
{
    const char acute[] = "\xC3\xA9";

    EXPECT_EQ(DefaultHashGenerator::hashBytes(acute, 2), -1978);
    EXPECT_EQ(DefaultHashGenerator::hashBytes("abc", 3), 96354);
    EXPECT_EQ((HashMap<int, int>::bucketIndexFor(DefaultHashGenerator::hashBytes(acute, 2), 16)), 6);
}
