/*
 * Checks Utf8Buffer's lenient UTF-8 walking, where the lead byte's table entry gives how many
 * continuation bytes may follow, and a step ends early at the first byte that is not a
 * continuation or at the terminator. The tests cover counting, indexing, decoding, sizes,
 * comparison, last-occurrence search and reference ownership. OwnedBuffer holds one reference on a
 * malloc copy for a test's lifetime, while a Utf8Buffer built straight on bytes acts as a view.
 */
#include "foundation/text/CharPointer.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    /** A buffer that owns a malloc copy of bytes, held by this object's reference. */
    struct OwnedBuffer
    {
        // The copy includes the terminator, and takeReference gives this holder the one reference
        // that the destructor's dropReference gives back.
        explicit OwnedBuffer (const std::string& bytes)
            : buffer (new Utf8Buffer (static_cast<char*> (std::malloc (bytes.size() + 1))))
        {
            std::memcpy (buffer->data, bytes.c_str(), bytes.size() + 1);
            buffer->takeReference();
        }

        ~OwnedBuffer() { buffer->dropReference(); }

        Utf8Buffer* buffer;
    };

    struct WalkCase
    {
        std::string bytes;
        int64_t codePoints;
    };
}

TEST (CharPointer, WalksWithTheTrailingByteTableAndStopsAtTheTerminator)
{
    // Traced example: "\xF8\x80\x41" has a lead wanting four continuations but finds one before
    // 0x41 stops the step, so it counts as two characters.
    const WalkCase cases[] = {
        { "", 0 },
        { "abc", 3 },
        { "\xC3\xA9", 1 },
        { "\x80", 1 },                      // a stray continuation byte is one character
        { "\xC3\x41\x42", 3 },              // a cut-short sequence ends at the first byte that is no continuation
        { "\xE9/a", 3 },
        { "\xE9\x80/", 2 },
        { "\xF0\x9F\x98.x", 3 },
        { "\xF8\x80\x41", 2 },
        { "\xF8\x80\x80\x80\x80\x41", 2 },  // the five-byte form is stepped over whole
        { "\x41\xE9", 2 },                  // ends inside a three-byte sequence
        { "\xF0\x9F", 1 },
        { "\xFC", 1 },
    };

    for (const auto& c : cases)
    {
        auto text = exactHeapText (c.bytes);
        EXPECT_EQ (Utf8Buffer::countCodePoints (text.get()), c.codePoints) << c.bytes;

        Utf8Buffer view (text.get());
        // The last index is the count minus one, so empty text gives -1.
        EXPECT_EQ (view.getLastIndex(), c.codePoints - 1) << c.bytes;
        // An index past the end stops at the terminator: for "abc", index 6 still points at the
        // zero byte.
        EXPECT_EQ (*view.getAddressOf (c.codePoints + 3), 0) << c.bytes;
    }
}

TEST (CharPointer, TrailingByteTable)
{
    const struct { unsigned first, last; int trailing; } ranges[] = {
        { 0x00, 0xBF, 0 }, { 0xC0, 0xDF, 1 }, { 0xE0, 0xEF, 2 },
        { 0xF0, 0xF7, 3 }, { 0xF8, 0xFB, 4 }, { 0xFC, 0xFF, 5 },
    };

    for (const auto& range : ranges)
        for (unsigned byte = range.first; byte <= range.last; ++byte)
            EXPECT_EQ (Utf8Buffer::trailingBytes (static_cast<char> (byte)), range.trailing) << byte;
}

TEST (CharPointer, GetCharAtDecodesLeniently)
{
    // The lead's marker bits are stripped and each continuation adds six bits. "\xC3\x41" gives
    // 0xC3 & 0x1F = 3, and "\xF0\x9F" gives (0xF0 & 0x07) << 6 | (0x9F & 0x3F) = 0x1F.
    const struct { std::string bytes; int64_t index; int32_t expected; } cases[] = {
        { "\xC3\xA9", 0, 0xE9 },
        { "\xC3\xA9", 1, 0 },               // the index equal to the length
        { "a\xC3\xA9z", 2, 'z' },
        { "\x80", 0, -128 },                // stray continuation byte read as signed
        { "\xBF", 0, -65 },
        { "\xC3\x41", 0, 3 },               // stops at the first byte that does not continue
        { "\xF8\x80\x80\x80\x80", 0, 0 },
        { "\xF0\x9F\x98\x80", 0, 0x1F600 },
        { "\xF0\x9F", 0, 0x1F },            // cut short by the terminator
        { "\xE9", 0, 0x09 },
    };

    for (const auto& c : cases)
    {
        auto text = exactHeapText (c.bytes);
        Utf8Buffer view (text.get());
        EXPECT_EQ (view.getCharAt (c.index), c.expected) << c.bytes << " at " << c.index;
    }
}

TEST (CharPointer, AddressOfIndex)
{
    OwnedBuffer text ("a\xC3\xA9" "b");
    const char* first = text.buffer->data;

    // A negative index clamps to the first byte.
    EXPECT_EQ (text.buffer->getAddressOf (int64_t { -4 }), first);
    EXPECT_EQ (text.buffer->getAddressOf (int64_t { 0 }), first);
    // Index 2 lies after 'a' (one byte) and the two-byte letter, so at byte 3; the int32_t
    // overload must agree.
    EXPECT_EQ (text.buffer->getAddressOf (int64_t { 2 }), first + 3);
    EXPECT_EQ (text.buffer->getAddressOf (int32_t { 2 }), first + 3);
    // Index 3 equals the length and lands on the terminator.
    EXPECT_EQ (text.buffer->getAddressOf (int64_t { 3 }), first + 4);
}

TEST (CharPointer, SizesOfAnAccentedLetter)
{
    OwnedBuffer text ("\xC3\xA9");

    EXPECT_EQ (text.buffer->getLastIndex(), 0);
    // false leaves out the terminator and true counts it.
    EXPECT_EQ (text.buffer->sizeInBytes (false), 2);
    EXPECT_EQ (text.buffer->sizeInBytes (true), 3);
}

TEST (CharPointer, EqualityComparesBytesAndIdentityComparesAddresses)
{
    OwnedBuffer ab ("ab");
    OwnedBuffer otherAb ("ab");
    OwnedBuffer abc ("abc");

    // A prefix is not equal, in either order.
    EXPECT_FALSE (ab.buffer->equals (*abc.buffer));
    EXPECT_FALSE (abc.buffer->equals (*ab.buffer));
    EXPECT_TRUE (ab.buffer->equals (*otherAb.buffer));
    // isSameBuffer compares addresses, so equal bytes in two copies are not the same buffer.
    EXPECT_FALSE (ab.buffer->isSameBuffer (*otherAb.buffer));
    EXPECT_TRUE (ab.buffer->isSameBuffer (*ab.buffer));
}

TEST (CharPointer, FreeBytesTwiceIsHarmless)
{
    auto* buffer = new Utf8Buffer (static_cast<char*> (std::calloc (4, 1)));
    // freeBytes sets data to null, which makes the second call find nothing to free.
    buffer->freeBytes();
    EXPECT_EQ (buffer->data, nullptr);
    buffer->freeBytes();
    EXPECT_EQ (buffer->data, nullptr);
    delete buffer;
}

TEST (CharPointer, ViewNeverFreesItsBytes)
{
    char bytes[] = "stack";
    {
        Utf8Buffer view (bytes);
        // A view built on raw bytes holds no reference, so nothing frees the stack array when it
        // ends.
        EXPECT_EQ (view.getReferenceCount(), 0);
    }
    EXPECT_STREQ (bytes, "stack");
}

TEST (CharPointer, LastIndexOfCountsOnlyWholeOccurrencesUpToTheStart)
{
    // start is the last code-point index a match may cover. For "abcabc", "bc" sits at 1 and 4:
    // start 5 allows 4, but at start 4 that match would reach 5, so the result is 1. An empty
    // needle gives -1.
    const struct { std::string text, needle; int64_t start; int64_t expected; } cases[] = {
        { "abcabc", "bc", 5, 4 },
        { "abcabc", "bc", 4, 1 },
        { "aXa", "a", 2, 2 },
        { "aXa", "a", 1, 0 },
        { "aXa", "a", -1, -1 },
        { "aXa", "", 2, -1 },
        { "", "a", 0, -1 },
        { "ab", "abc", 5, -1 },
        { "a\xC3\xA9" "b\xC3\xA9", "\xC3\xA9", 9, 3 },
    };

    for (const auto& c : cases)
    {
        OwnedBuffer text (c.text);
        OwnedBuffer needle (c.needle);
        EXPECT_EQ (text.buffer->lastIndexOf (*needle.buffer, c.start), c.expected) << c.text << " / " << c.needle;
    }

    OwnedBuffer text ("abcabc");
    OwnedBuffer needle ("bc");
    // Without a start, the whole text is searched.
    EXPECT_EQ (text.buffer->lastIndexOf (*needle.buffer), 4);
}
