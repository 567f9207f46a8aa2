/*
 * Tests the core of String. It checks how each constructor and assignment turns its input into
 * UTF-8 bytes plus a cached code-point count, and how a null String differs from an empty one. It
 * also covers reference-counted sharing of a Utf8Buffer between copies, byte access,
 * concatenation, comparison, hashing, and sorting with String::Comparator. Checks compare through
 * bytesOf so failures print readable bytes, and several set length() against countCodePoints() to
 * keep the cached count honest. Ordering is by unsigned bytes throughout, so capitals sort before
 * lower case and bytes above 0x7F sort after ASCII.
 */
#include "containers/Array.h"
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (String, NullDiffersFromEmpty)
{
    // A default String has no buffer, so toCString gives nullptr. String("") holds a terminated
    // empty buffer.
    const String null;
    const String empty ("");

    EXPECT_TRUE (null.isNull());
    EXPECT_TRUE (null.isEmpty());
    EXPECT_EQ (null.toCString(), nullptr);
    EXPECT_EQ (null.length(), 0);

    EXPECT_FALSE (empty.isNull());
    EXPECT_TRUE (empty.isEmpty());
    EXPECT_TRUE (empty.isNullOrEmpty());
    ASSERT_NE (empty.toCString(), nullptr);
    EXPECT_STREQ (empty.toCString(), "");

    // Equality needs two non-null texts, so a null String is unequal even to itself.
    EXPECT_FALSE (null == empty);
    EXPECT_FALSE (null == null);
    EXPECT_TRUE (empty == String (""));
}

TEST (String, ConstructionTable)
{
    // Each row names a construction form, the bytes it must store and its code-point count.
    // Invalid input is re-encoded rather than kept, so a lone 0x80 becomes C2 80. Start and end
    // count code points and are clamped to the text: "abc" from 1 to 99 keeps "bc", and an end at
    // or before the start gives an empty String that is not null. The pair C0 80 counts as one
    // code point, so start 2 lands on B. A std::string stops at its first zero byte, and 0x110000
    // becomes EF BF BD.
    const struct { const char* name; String text; std::string bytes; int64_t length; } cases[] = {
        { "text", String ("abc"), "abc", 3 },
        { "text re-encoded", String ("\xC3\x41\x42"), "\x03\x41\x42", 3 },
        { "text with stray byte", String ("\x80"), "\xC2\x80", 1 },
        { "text from start", String ("a\xC3\xA9" "bc", 2), "bc", 2 },
        { "text from start to end", String ("a\xC3\xA9" "bc", 1, 3), "\xC3\xA9" "b", 2 },
        { "end beyond the text", String ("abc", 1, 99), "bc", 2 },
        { "start before the text", String ("abc", -5, 1), "a", 1 },
        { "start after end", String ("abc", 3, 1), "", 0 },
        { "end before the text", String ("abc", 0, -2), "", 0 },
        { "both before the text", String ("abc", -3, -1), "", 0 },
        { "code points after a decoded zero", String ("A\xC0\x80" "BC", 2, 3), "B", 1 },
        { "standard string", String (std::string ("ab\0c", 4)), "ab", 2 },
        { "char", String ('\x41'), "A", 1 },
        { "Latin-1 char", String ('\xE9'), "\xC3\xA9", 1 },
        { "code point", String (int32_t { 0x20AC }), "\xE2\x82\xAC", 1 },
        { "code point too large", String (int32_t { 0x110000 }), "\xEF\xBF\xBD", 1 },
        { "UTF-16", String (u"\u00E9t\u00E9"), "\xC3\xA9t\xC3\xA9", 3 },
        { "bytes kept raw", String::fromBytes ("x\xE9y" + 1, "x\xE9y" + 2), "\xE9", 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (c.text.isNull()) << c.name;
        EXPECT_EQ (bytesOf (c.text), c.bytes) << c.name;
        EXPECT_EQ (c.text.length(), c.length) << c.name;
        EXPECT_EQ (c.text.countCodePoints(), c.length) << c.name;
    }
}

TEST (String, ZeroCharAndCodePointGiveEmptyNotNull)
{
    // A zero char or zero code point gives an empty String that is not null, unlike a null
    // pointer.
    for (const String& text : { String ('\0'), String (int32_t { 0 }) })
    {
        EXPECT_FALSE (text.isNull());
        EXPECT_TRUE (text.isEmpty());
    }
}

TEST (String, AbsentInputGivesNullString)
{
    // Each pointer constructor turns nullptr into a null String, even when start and end are
    // given.
    EXPECT_TRUE (String (static_cast<const char*> (nullptr)).isNull());
    EXPECT_TRUE (String (static_cast<const char*> (nullptr), 1, 2).isNull());
    EXPECT_TRUE (String (static_cast<const char16_t*> (nullptr)).isNull());
    EXPECT_TRUE (String (static_cast<const int32_t*> (nullptr)).isNull());
    EXPECT_TRUE (String (static_cast<Utf8Buffer*> (nullptr)).isNull());
}

TEST (String, FromCodePointArray)
{
    // The array is read up to its zero terminator, giving three code points in seven bytes.
    const int32_t codePoints[] = { 'a', 0xE9, 0x1F600, 0 };
    const String text (codePoints);
    EXPECT_EQ (bytesOf (text), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ (text.length(), 3);
}

TEST (String, CopiesShareTheBufferAndCountIt)
{
    // duplicateText makes a heap copy for the Utf8Buffer to wrap. Building a String from the
    // pointer then takes the first reference, as the next check shows.
    auto* buffer = new Utf8Buffer (String ("abc").duplicateText());
    {
        const String shared (buffer);
        EXPECT_EQ (buffer->getReferenceCount(), 1);
        EXPECT_EQ (shared.length(), 3);
        {
            const String copy (shared);
            EXPECT_TRUE (copy.sharesBufferWith (shared));
            EXPECT_EQ (buffer->getReferenceCount(), 2);

            String assigned;
            assigned = copy;
            EXPECT_EQ (buffer->getReferenceCount(), 3);
            EXPECT_EQ (assigned.length(), 3);
        }
        // Leaving the scope releases copy and assigned, so the count drops back to 1.
        EXPECT_EQ (buffer->getReferenceCount(), 1);

        // Constructing from a Utf8Buffer reference copies its bytes into a new buffer instead of
        // sharing it, yet the two texts still compare equal.
        const String byteCopy (*buffer);
        EXPECT_TRUE (byteCopy.doesNotShareBufferWith (shared));
        EXPECT_EQ (byteCopy, shared);
    }
}

TEST (String, AssignmentRules)
{
    String text ("abc");
    const char* bytes = text.toCString();

    // Self-assignment, and assigning the String's own bytes back through toCString, must both keep
    // the existing buffer.
    text = text;
    EXPECT_TRUE (text.holdsBytesAt (bytes));

    text = text.toCString();
    EXPECT_TRUE (text.holdsBytesAt (bytes));

    String null;
    null = static_cast<const char*> (nullptr);
    EXPECT_TRUE (null.isNull());

    text = std::string ("xy");
    EXPECT_EQ (bytesOf (text), "xy");
    EXPECT_EQ (text.length(), 2);

    // Assigning a char pointer recounts code points: two bytes give length 1.
    text = "\xC3\xA9";
    EXPECT_EQ (text.length(), 1);

    text = static_cast<const char*> (nullptr);
    EXPECT_TRUE (text.isNull());
    EXPECT_EQ (text.length(), 0);
}

TEST (String, AssigningABufferCopiesItsBytesUnlessTheyAreOurOwn)
{
    // The view wraps bytes that no String owns. Assigning it copies them, and the raw E9 byte is
    // kept as it is.
    char raw[] = "\xE9z";
    const Utf8Buffer view (raw);

    String text;
    text = view;
    EXPECT_EQ (bytesOf (text), "\xE9z");
    EXPECT_TRUE (text.doesNotHoldBytesAt (raw));

    // A view of the String's own bytes is not copied, and the buffer stays in place.
    const char* own = text.toCString();
    const Utf8Buffer ownView (const_cast<char*> (own));
    text = ownView;
    EXPECT_TRUE (text.holdsBytesAt (own));
}

TEST (String, SwapAndMove)
{
    String a ("a");
    String b ("bcd");
    a.swapWith (b);
    EXPECT_EQ (bytesOf (a), "bcd");
    EXPECT_EQ (a.length(), 3);
    EXPECT_EQ (b.length(), 1);

    String moved (std::move (a));
    EXPECT_EQ (bytesOf (moved), "bcd");

    b = std::move (moved);
    EXPECT_EQ (bytesOf (b), "bcd");
}

TEST (String, AccessToBytes)
{
    const String text ("a\xC3\xA9");

    // getSizeInBytes(true) includes the terminator. getCharAt takes a code-point index and returns
    // the decoded value.
    EXPECT_EQ (text.getSizeInBytes (false), 3);
    EXPECT_EQ (text.getSizeInBytes (true), 4);
    EXPECT_EQ (text.getCharAt (1), 0xE9);
    EXPECT_EQ (text.toStdString(), "a\xC3\xA9");

    // duplicateText hands back a separate heap copy that the caller releases with std::free.
    char* duplicate = text.duplicateText();
    EXPECT_STREQ (duplicate, "a\xC3\xA9");
    EXPECT_NE (duplicate, text.toCString());
    std::free (duplicate);

    // A null String answers each of these accessors with zero, an empty std::string or nullptr.
    const String null;
    EXPECT_EQ (null.getSizeInBytes (true), 0);
    EXPECT_EQ (null.getCharAt (0), 0);
    EXPECT_EQ (null.toStdString(), "");
    EXPECT_EQ (null.duplicateText(), nullptr);
}

TEST (String, Concatenation)
{
    const String x ("x");
    const String empty ("");
    const String null;

    // A null operand on the right of + is written out as the marker "<null>".
    EXPECT_EQ (bytesOf (x + null), "x<null>");
    EXPECT_EQ (bytesOf (x + "y"), "xy");
    EXPECT_EQ (bytesOf (x + std::string ("\xC3\xA9")), "x\xC3\xA9");
    EXPECT_EQ ((x + String ("yz")).length(), 3);

    // With an empty side, the result reuses the other side's buffer. String::concatenate treats a
    // null first operand as absent: null with empty stays null, and null with x returns x's
    // buffer.
    EXPECT_TRUE ((x + empty).sharesBufferWith (x));
    EXPECT_TRUE ((x + "").sharesBufferWith (x));
    EXPECT_TRUE (String::concatenate (null, empty).isNull());
    EXPECT_TRUE (String::concatenate (null, x).sharesBufferWith (x));
}

TEST (String, ConcatenationKeepsRawBytesAndCountsAfresh)
{
    // fromBytes keeps each half sequence raw. Joined, they form C3 A9, and the count is redone
    // over the joined bytes, giving 1 rather than the sum of the two parts.
    const String first = String::fromBytes ("\xC3", "\xC3" + 1);
    const String second = String::fromBytes ("\xA9", "\xA9" + 1);

    const String joined = String::concatenate (first, second);
    EXPECT_EQ (bytesOf (joined), "\xC3\xA9");
    EXPECT_EQ (joined.length(), 1);
}

TEST (String, AppendingReplacesAndReturnsTheResult)
{
    String text ("ab");
    // += stores the joined text in the receiver and returns a String that shares that buffer.
    const String result = (text += "c");
    EXPECT_EQ (bytesOf (text), "abc");
    EXPECT_TRUE (result.sharesBufferWith (text));

    text += std::string ("d");
    EXPECT_EQ (bytesOf (text), "abcd");
}

TEST (String, PlusNumber)
{
    // plusNumber appends the number in decimal, with a minus sign for negatives.
    EXPECT_EQ (bytesOf (String::plusNumber ("IRPath", 1)), "IRPath1");
    EXPECT_EQ (bytesOf (String::plusNumber ("n", -12)), "n-12");
}

TEST (String, EqualityComparesBytes)
{
    EXPECT_TRUE (String ("abc") == String ("abc"));
    EXPECT_FALSE (String ("abc") != String ("abc"));
    EXPECT_FALSE (String ("abc") == String ("ab"));
    EXPECT_FALSE (String ("ab") == String ("abc"));
    EXPECT_FALSE (String ("abc") == String());
    EXPECT_FALSE (String() == String ("abc"));
}

TEST (String, CompareFromIsUnsignedByteOrder)
{
    // compareFrom returns -1, 0 or 1 by unsigned byte order, starting at a code-point index in the
    // receiver. A null String sorts before any text and gives 0 against another null, unlike
    // operator==.
    const struct { String text, other; int64_t start; int expected; } cases[] = {
        { "a", "b", 0, -1 },
        { "b", "a", 0, 1 },
        { "a", "a", 0, 0 },
        { "Z", "a", 0, -1 },                       // capitals first
        { "\xC3\xA9", "z", 0, 1 },                 // bytes above 0x7F order after ASCII
        { "x\xC3\xA9" "b", "\xC3\xA9" "b", 1, 0 },  // start counts code points
        { "abc", "", 3, 0 },
        { String(), "a", 0, -1 },
        { "a", String(), 0, 1 },
        { String(), String(), 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text.compareFrom (c.other, c.start), c.expected) << bytesOf (c.text) << " / " << bytesOf (c.other);
}

TEST (String, CompareFromWithAByteLimit)
{
    // The second argument caps the bytes compared: with 2, only "ab" is checked, so the texts
    // match, while with 3, 'c' meets 'x'. The third is the start in the receiver, so "xabcd" from
    // 1 matches "abc". A cap of 0 compares nothing.
    EXPECT_EQ (String ("abcd").compareFrom ("abxx", 2, 0), 0);
    EXPECT_EQ (String ("abcd").compareFrom ("abxx", 3, 0), -1);
    EXPECT_EQ (String ("xabcd").compareFrom ("abc", 3, 1), 0);
    EXPECT_EQ (String ("abc").compareFrom ("x", 0, 0), 0);
}

TEST (String, HashCode)
{
    // The expected hashes are pinned values. An empty text and a null text both hash to 0.
    const struct { String text; int32_t hash; } cases[] = {
        { "abc", 96354 },
        { "\xC3\xA9", -1978 },
        { "", 0 },
        { String(), 0 },
        { "The quick brown fox jumps over the lazy dog", static_cast<int32_t> (0xDBACDD53u) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text.hashCode(), c.hash) << bytesOf (c.text);
}

TEST (String, ComparatorOrdersBytes)
{
    const auto& comparator = String::Comparator::getInstance();
    // getInstance hands out the same comparator every time.
    EXPECT_EQ (&comparator, &String::Comparator::getInstance());

    EXPECT_EQ (comparator.compare ("a", "b"), -1);
    EXPECT_EQ (comparator.compare ("b", "a"), 1);
    EXPECT_EQ (comparator.compare ("a", "a"), 0);
    EXPECT_EQ (comparator.compare ("Z", "a"), -1);

    EXPECT_TRUE (comparator.equals ("ab", "ab"));
    // equals with a null String is false, as operator== is.
    EXPECT_FALSE (comparator.equals ("ab", String()));
}

TEST (String, ArraySortsWithTheComparatorInByteOrder)
{
    Array<String> names;

    for (const char* name : { "b", "\xC3\xA9", "Z", "a", "ab" })
        names.add (String (name));

    // The bounds 0 and count - 1 are inclusive. The order is unsigned bytes, so "Z" leads and the
    // two-byte text comes last.
    names.quickSort (String::Comparator::getInstance(), 0, names.getCount() - 1, true);

    const char* expected[] = { "Z", "a", "ab", "b", "\xC3\xA9" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bytesOf (names[i]), expected[i]);
}
