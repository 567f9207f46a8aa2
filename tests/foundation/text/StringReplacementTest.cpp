/*
 * Tests how String builds edited copies. replace substitutes every non-overlapping match from left
 * to right, replaceFirst substitutes only the leftmost match, and replaceCharacter swaps single
 * bytes. Most results are also checked for a cached length() that agrees with a fresh
 * countCodePoints(), so the stored count stays right after the bytes change. A call that changes
 * nothing must hand back a String that shares the receiver's buffer. replaceCharacter returns the
 * text unchanged when the byte it removes or inserts is C3, which is part of a multi-byte
 * sequence.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

TEST (StringReplacement, Replace)
{
    // Each row gives the text, needle, replacement and expected bytes. For "aaaa" with "aa"
    // replaced by "b", matches are taken at 0 and then 2, never overlapping, which gives "bb". A
    // replacement longer than its match, as in "aXa", is not scanned again. A null replacement and
    // an empty one both delete the match.
    const struct { const char* text; String needle; String replacement; const char* expected; } cases[] = {
        { "aaaa", String ("aa"), String ("b"), "bb" },
        { "a", String ("a"), String ("aa"), "aa" },
        { "aXa", String ("a"), String ("aa"), "aaXaa" },
        { "abcabc", String ("b"), String(), "acac" },
        { "abcabc", String ("bc"), String (""), "aa" },
        { "x\xC3\xA9y\xC3\xA9", String ("\xC3\xA9"), String ("e"), "xeye" },
        { "a\\b\"c", String ("\\"), String ("\\\\"), "a\\\\b\"c" },
    };

    for (const auto& c : cases)
    {
        const String result = String (c.text).replace (c.needle, c.replacement);
        EXPECT_EQ (bytesOf (result), c.expected) << c.text;
        // The cached count must follow the new bytes: "aXa" grows from 3 to 5 code points, and
        // "x\xC3\xA9y\xC3\xA9" shrinks from 6 bytes to 4 while staying at 4 code points.
        EXPECT_EQ (result.length(), result.countCodePoints()) << c.text;
    }
}

TEST (StringReplacement, EscapingBackslashesThenQuotes)
{
    const String text ("say \"a\\b\"");
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // before each quote would be doubled too, turning every \" into \\\".
    const String escaped = text.replace (String ("\\"), String ("\\\\")).replace (String ("\""), String ("\\\""));

    EXPECT_EQ (bytesOf (escaped), "say \\\"a\\\\b\\\"");
}

TEST (StringReplacement, UnchangedResultsShareTheBuffer)
{
    const String text ("abc");

    // The needle is absent, so no copy is made.
    EXPECT_TRUE (text.replace (String ("x"), String ("y")).sharesBufferWith (text));
    EXPECT_TRUE (text.replace (String ("a"), String ("a")).sharesBufferWith (text));
    // An empty needle matches nothing, for replace and for replaceFirst.
    EXPECT_TRUE (text.replace (String (""), String ("y")).sharesBufferWith (text));
    EXPECT_TRUE (text.replaceFirst (String (""), String ("y")).sharesBufferWith (text));
    EXPECT_TRUE (text.replaceFirst (String ("b"), String ("b")).sharesBufferWith (text));
    // The buffer is also kept when the character is absent or is replaced by itself.
    EXPECT_TRUE (text.replaceCharacter ('x', 'y').sharesBufferWith (text));
    EXPECT_TRUE (text.replaceCharacter ('a', 'a').sharesBufferWith (text));
}

TEST (StringReplacement, ReplaceFirst)
{
    EXPECT_EQ (bytesOf (String ("abab").replaceFirst (String ("ab"), String ("x"))), "xab");
    // Only the "b" at index 1 goes, and the null replacement deletes it.
    EXPECT_EQ (bytesOf (String ("abab").replaceFirst (String ("b"), String())), "aab");
    EXPECT_EQ (bytesOf (String ("abab").replaceFirst (String ("ab"), String ("\xC3\xA9"))), "\xC3\xA9" "ab");
}

TEST (StringReplacement, ReplaceCharacter)
{
    const String path ("a\\b\\c");
    const String result = path.replaceCharacter ('\\', '/');

    EXPECT_EQ (bytesOf (result), "a/b/c");
    // replaceCharacter returns a new String and leaves the receiver's bytes as they were.
    EXPECT_EQ (bytesOf (path), "a\\b\\c");
}

TEST (StringReplacement, ReplaceCharacterRefusesBytesOfMultiByteSequences)
{
    const String text ("\xC3\xA9\xC3\xA8");

    // Replacing the lead byte C3 would leave the text without valid UTF-8.
    const String fromHighByte = text.replaceCharacter ('\xC3', 'x');
    // Writing C3 in place of 'a' would likewise leave an incomplete sequence, so "abc" comes back
    // unchanged.
    const String toHighByte = String ("abc").replaceCharacter ('a', '\xC3');

    EXPECT_EQ (bytesOf (fromHighByte), "\xC3\xA9\xC3\xA8");
    // A length of 2 shows the code-point count was left intact.
    EXPECT_EQ (fromHighByte.length(), 2);
    EXPECT_EQ (bytesOf (toHighByte), "abc");
}
