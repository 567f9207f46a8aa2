/*
 * Tests VeltoLegacyState, which reads a fixed-size binary record of little-endian floats and two
 * zero-padded path fields into parameter values by index and two paths. LegacyRecord builds such a
 * record in memory. Each test changes a few bytes, reads the record into a state and checks
 * getValue and getPath, including refused inputs that must leave earlier values in place.
 */
#include "engine/VeltoLegacyState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
/** A record with every float at 0.5 and two short paths. */
class LegacyRecord
{
public:
    // Offsets 32 to 96 hold 17 floats, one every four bytes; all other bytes start at zero.
    LegacyRecord() : bytes (VeltoLegacyState::recordSize, 0)
    {
        for (size_t offset = 32; offset < 100; offset += 4)
            setFloat (offset, 0.5f);
        setPath (108, "/irs/a.wav");
        setPath (368, "/irs/b.wav");
    }

    void setFloat (size_t offset, float value)
    {
        // bit_cast keeps the exact IEEE bits, so NaN and infinities can be stored; the loop writes
        // the least significant byte first, which is little-endian order.
        const uint32_t word = std::bit_cast<uint32_t> (value);
        for (size_t i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t> (word >> (8 * i));
    }

    void setPath (size_t offset, const std::string& path)
    {
        // Clearing first leaves the rest of the field zero; a path as long as the field is copied
        // with no terminating zero.
        std::memset (bytes.data() + offset, 0, VeltoLegacyState::pathFieldSize);
        std::memcpy (bytes.data() + offset, path.data(), std::min (path.size(), VeltoLegacyState::pathFieldSize));
    }

    Result readInto (VeltoLegacyState& state) const { return state.read (bytes.data(), bytes.size()); }

    std::vector<uint8_t> bytes;
};

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
}

TEST (VeltoLegacyStateTest, ConvertsSlotRangesOntoTheCurrentOnes)
{
    struct Case { size_t offset; float stored; int index; float expected; };
    // Each offset maps to a current index, for example 36 to 0 and 64 to 8. Index 0 becomes 1/6 +
    // 4/6 * stored, so 0.5 stays 0.5 and 1 gives 5/6. Index 1 becomes (10 + 180 * stored) / 390,
    // so 1 gives 190/390. Index 2 keeps its ends, and the remaining rows pass through unchanged.
    const Case cases[] = {
        { 36, 0.5f, 0, 0.5f }, { 36, 0.0f, 0, 1.0f / 6.0f }, { 36, 1.0f, 0, 5.0f / 6.0f },
        { 64, 0.0f, 8, 1.0f / 6.0f },
        { 40, 0.0f, 1, 10.0f / 390.0f }, { 40, 1.0f, 1, 190.0f / 390.0f }, { 68, 1.0f, 9, 190.0f / 390.0f },
        { 44, 1.0f, 2, 1.0f }, { 44, 0.0f, 2, 0.0f }, { 72, 1.0f, 10, 1.0f },
        { 32, 0.25f, 16, 0.25f }, { 48, 0.3f, 4, 0.3f }, { 80, 0.7f, 13, 0.7f }, { 92, 0.25f, 17, 0.25f },
        { 96, 1.0f, 20, 1.0f }, { 56, 1.0f, 6, 1.0f }, { 84, 1.0f, 14, 1.0f },
    };
    for (const Case& c : cases)
    {
        LegacyRecord record;
        record.setFloat (c.offset, c.stored);
        VeltoLegacyState state;
        ASSERT_TRUE (record.readInto (state).success);
        EXPECT_NEAR (state.getValue (c.index), c.expected, 1.0e-6f) << "offset " << c.offset << " value " << c.stored;
    }
}

TEST (VeltoLegacyStateTest, UnsafeNumbersAreMadeSafeAndMissingParametersFixed)
{
    // Non-finite and negative values become 0 and values above 1 become 1, for both index 5 and
    // index 20.
    const float stored[] = { notANumber, inf, -inf, -1.0f, 2.0f };
    const float expected[] = { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    for (size_t i = 0; i < std::size (stored); ++i)
    {
        LegacyRecord record;
        record.setFloat (52, stored[i]);
        record.setFloat (96, stored[i]);
        VeltoLegacyState state;
        ASSERT_TRUE (record.readInto (state).success);
        EXPECT_EQ (state.getValue (5), expected[i]) << i;
        EXPECT_EQ (state.getValue (20), expected[i]) << i;
    }

    LegacyRecord record;
    VeltoLegacyState state;
    ASSERT_TRUE (record.readInto (state).success);
    // These indices stay 0 even though every stored float is 0.5, while index 19 comes out as 0.5.
    for (int index : { 3, 7, 11, 15, 18 })
        EXPECT_EQ (state.getValue (index), 0.0f) << index;
    EXPECT_EQ (state.getValue (19), 0.5f);
    EXPECT_EQ (state.getPath (0).toStdString(), "/irs/a.wav");
    EXPECT_EQ (state.getPath (1).toStdString(), "/irs/b.wav");
}

TEST (VeltoLegacyStateTest, PathWithoutZeroByteTakesTheWholeFieldAndNoMore)
{
    LegacyRecord record;
    // Every byte of the field is 'a' and none is zero, so the path must stop at the field end
    // rather than run on into the bytes after it.
    std::memset (record.bytes.data() + 108, 'a', VeltoLegacyState::pathFieldSize);
    record.setPath (368, "");
    // Only the first byte is set, so the second path is the single character b.
    record.bytes[368] = 'b';
    VeltoLegacyState state;
    ASSERT_TRUE (record.readInto (state).success);
    EXPECT_EQ (state.getPath (0).toStdString(), std::string (VeltoLegacyState::pathFieldSize, 'a'));
    EXPECT_EQ (state.getPath (1).toStdString(), "b");
}

TEST (VeltoLegacyStateTest, RefusesWrongSizesAndDamagedStateText)
{
    LegacyRecord good;
    good.setFloat (36, 1.0f);
    VeltoLegacyState state;
    ASSERT_TRUE (good.readInto (state).success);

    std::vector<uint8_t> shorter (good.bytes.begin(), good.bytes.end() - 1);
    std::vector<uint8_t> longer (good.bytes);
    longer.push_back (0);
    // A record-sized buffer that begins with whitespace and the opening of a JSON object and holds
    // no zero byte; reading it must fail just as a wrong size does.
    std::string text = " \t{\"Name\": \"" + std::string (VeltoLegacyState::recordSize, 'x');
    text.resize (VeltoLegacyState::recordSize);
    const std::vector<uint8_t> damagedText (text.begin(), text.end());

    for (const std::vector<uint8_t>* refused : std::initializer_list<const std::vector<uint8_t>*> { &shorter, &longer, &damagedText })
    {
        const Result result = state.read (refused->data(), refused->size());
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.message.toStdString(), "Invalid state");
    }
    // A null pointer with the correct size is refused too.
    EXPECT_FALSE (state.read (nullptr, VeltoLegacyState::recordSize).success);
    // After every refused read the state still holds the good record: index 0, stored as 1, reads
    // 5/6 and the first path is unchanged.
    EXPECT_NEAR (state.getValue (0), 5.0f / 6.0f, 1.0e-6f);
    EXPECT_EQ (state.getPath (0).toStdString(), "/irs/a.wav");

    // A record that happens to start like text still holds zero bytes, and is read.
    LegacyRecord textLike;
    textLike.bytes[0] = '{';
    EXPECT_TRUE (textLike.readInto (state).success);
}
