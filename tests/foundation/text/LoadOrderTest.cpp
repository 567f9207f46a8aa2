#include "foundation/text/LoadOrder.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>

namespace
{
    /** Copies the empty String while it is itself being built at load. */
    struct EmptyTextCopy
    {
        EmptyTextCopy() : copy (String::emptyString) {}
        String copy;
    };

    // A later slot and a plain static (built after every slot) both find the constant built.
    const EmptyTextCopy copyAtLaterSlot VELTO_BUILT_AT_LOAD (LoadOrder::resultOk);
    const EmptyTextCopy copyAtPlainStatic;
}

TEST (LoadOrder, SlotsFollowTheTablesOrder)
{
    const int slots[] = { LoadOrder::nullVariant, LoadOrder::fileSeparator, LoadOrder::nullFile,
                          LoadOrder::nullString, LoadOrder::emptyString, LoadOrder::resultOk,
                          LoadOrder::resultKo };

    for (size_t i = 1; i < std::size (slots); ++i)
        EXPECT_LT (slots[i - 1], slots[i]);
}

TEST (LoadOrder, SharedStringsAreBuiltBeforeTheirUsers)
{
    EXPECT_FALSE (copyAtLaterSlot.copy.isNull());
    EXPECT_FALSE (copyAtPlainStatic.copy.isNull());
    EXPECT_TRUE (copyAtPlainStatic.copy.sharesBufferWith (String::emptyString));
}

TEST (LoadOrder, NullAndEmptyStrings)
{
    EXPECT_TRUE (String::nullString.isNull());
    EXPECT_TRUE (String::nullString.isEmpty());
    EXPECT_EQ (String::nullString.length(), 0);

    EXPECT_FALSE (String::emptyString.isNull());
    EXPECT_TRUE (String::emptyString.isEmpty());
    EXPECT_EQ (String::emptyString.length(), 0);
    EXPECT_STREQ (String::emptyString.toCString(), "");
}
