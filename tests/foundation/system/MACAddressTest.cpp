/*
 * Checks MACAddress as a six-byte value: its text form, its packing into an integer, null
 * detection, copy and byte-wise comparison. It also checks that SystemInfo::getMACAddresses adds
 * to a caller's array rather than replacing it.
 */
#include "foundation/system/MACAddress.h"
#include "foundation/system/SystemInfo.h"

#include <gtest/gtest.h>

namespace
{
    const uint8_t sampleBytes[6] = { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E };
}

TEST (MACAddress, TextIsLowercaseHexPairsWithTheSeparator)
{
    const MACAddress address (sampleBytes);
    // Each byte becomes two lowercase hex digits. A zero separator writes nothing between the
    // pairs, and a separator byte above 0x7F is written as its two-byte UTF-8 form, not as the raw
    // byte.
    const struct { char separator; std::string expected; } cases[] = {
        { ':', "00:1a:2b:3c:4d:5e" },
        { '-', "00-1a-2b-3c-4d-5e" },
        { 0, "001a2b3c4d5e" },
        { static_cast<char> (0xE9), "00\xC3\xA9" "1a\xC3\xA9" "2b\xC3\xA9" "3c\xC3\xA9" "4d\xC3\xA9" "5e" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (address.toString (c.separator).toStdString(), c.expected);
}

TEST (MACAddress, Int64IsLittleEndianOverSixBytes)
{
    const uint8_t bytes[6] = { 1, 2, 3, 4, 5, 6 };
    // Byte 0 is the lowest: 1 + 2·2^8 + 3·2^16 + ... + 6·2^40.
    const int64_t expected = (6LL << 40) + (5LL << 32) + (4LL << 24) + (3LL << 16) + (2LL << 8) + 1;
    EXPECT_EQ (MACAddress (bytes).toInt64(), expected);

    const uint8_t allOnes[6] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    // Six 0xFF bytes fill just 48 bits, so the top two bytes stay zero and the result is positive.
    EXPECT_EQ (MACAddress (allOnes).toInt64(), 0xFFFFFFFFFFFFLL);
}

TEST (MACAddress, DefaultIsNullAndComparesByBytes)
{
    const MACAddress none;
    const MACAddress sample (sampleBytes);
    MACAddress copy;
    copy = sample;

    EXPECT_TRUE (none.isNull());
    EXPECT_EQ (none, MACAddress());
    EXPECT_FALSE (sample.isNull());
    EXPECT_EQ (copy, sample);
    EXPECT_NE (copy, none);
    // operator[] reads single bytes in the order they were given.
    EXPECT_EQ (copy[1], 0x1A);
    EXPECT_EQ (copy[5], 0x5E);
}

TEST (MACAddress, EnumerationAppendsNonZeroAddressesOnly)
{
    Array<MACAddress> found;
    found.add (MACAddress (sampleBytes));
    // The array already holds one entry, so this checks that the call appends and that each
    // address it adds is non-null.
    SystemInfo::getMACAddresses (found);

    ASSERT_GE (found.getCount(), 1);
    EXPECT_EQ (found[0], MACAddress (sampleBytes));     // what was there stays
    for (int i = 0; i < found.getCount(); ++i)
        EXPECT_FALSE (found[i].isNull());
}
