/*
 * Tests StringTokenizer, which walks a String and yields the pieces between copies of a delimiter
 * text or character, optionally returning each delimiter as a token of its own. countTokens is
 * checked before and after reading to show it covers the whole text whatever the reading position.
 * peekNextPosition reports where the next read would leave off, while reset and set restart the
 * walk. readAll drains a tokenizer with hasMoreTokens then nextToken, the call order used for
 * every read here.
 */
#include "foundation/text/StringTokenizer.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> readAll (StringTokenizer& tokenizer)
    {
        std::vector<std::string> tokens;

        // Bounded, so a tokenizer that stops advancing fails instead of hanging.
        while (tokenizer.hasMoreTokens() && tokens.size() < 100)
            tokens.push_back (bytesOf (tokenizer.nextToken()));

        return tokens;
    }

    using Tokens = std::vector<std::string>;
}

TEST (StringTokenizer, TokensAndCounts)
{
    // Without returned delimiters, empty pieces are skipped, so ",a,,b," gives only a and b. With
    // returned delimiters, each delimiter is a token but no empty token appears between two
    // adjacent ones. A two-character delimiter like "::" is matched whole, and a two-byte
    // delimiter splits the text the same way.
    const struct { const char* text; const char* delimiter; bool returnDelimiters; Tokens tokens; int count; } cases[] = {
        { "2.0.0", ".", false, { "2", "0", "0" }, 3 },
        { ",a,,b,", ",", false, { "a", "b" }, 2 },
        { "a,b", ",", true, { "a", ",", "b" }, 3 },
        { "a,,b", ",", true, { "a", ",", ",", "b" }, 4 },
        { "a,b,,", ",", true, { "a", ",", "b", ",", "," }, 5 },
        { ",a", ",", true, { ",", "a" }, 2 },
        { "a::b::::c", "::", false, { "a", "b", "c" }, 3 },
        { "::a::", "::", false, { "a" }, 1 },
        { "abc", ",", false, { "abc" }, 1 },
        { "", ",", false, {}, 0 },
        { ",,,", ",", false, {}, 0 },
        { "a\xC3\xA9" "b\xC3\xA9" "c", "\xC3\xA9", false, { "a", "b", "c" }, 3 },
    };

    for (const auto& c : cases)
    {
        StringTokenizer tokenizer (String (c.text), String (c.delimiter), c.returnDelimiters);

        EXPECT_EQ (tokenizer.countTokens(), c.count) << c.text;
        EXPECT_EQ (readAll (tokenizer), c.tokens) << c.text;
        EXPECT_EQ (tokenizer.countTokens(), c.count) << c.text << " after reading";
    }
}

TEST (StringTokenizer, CountingOnlyDelimitersCountsEachTwice)
{
    // countTokens counts each of the two delimiters twice, giving 4, while reading yields just the
    // two delimiter tokens.
    StringTokenizer tokenizer (String (",,"), ',', true);

    EXPECT_EQ (tokenizer.countTokens(), 4);
    EXPECT_EQ (readAll (tokenizer), (Tokens { ",", "," }));
}

TEST (StringTokenizer, CountIgnoresTheReadingPosition)
{
    StringTokenizer tokenizer (String ("2.0.0"), '.', false);

    EXPECT_EQ (bytesOf (tokenizer.nextToken()), "2");
    // One read has already happened, yet the count still covers all 3 tokens.
    EXPECT_EQ (tokenizer.countTokens(), 3);
    EXPECT_EQ (bytesOf (tokenizer.nextToken()), "0");
}

TEST (StringTokenizer, EmptyDelimiterGivesTheWholeTextAsOneToken)
{
    for (bool returnDelimiters : { false, true })
    {
        // An empty text, a NUL character and a null String all act as no delimiter. The whole text
        // is one token, and the peek position is its end, 3.
        StringTokenizer empty (String ("a,b"), String (""), returnDelimiters);
        StringTokenizer nul (String ("a,b"), '\0', returnDelimiters);
        StringTokenizer null (String ("a,b"), String(), returnDelimiters);

        for (auto* tokenizer : { &empty, &nul, &null })
        {
            EXPECT_EQ (tokenizer->countTokens(), 1) << returnDelimiters;
            EXPECT_EQ (tokenizer->peekNextPosition(), 3) << returnDelimiters;
            EXPECT_EQ (readAll (*tokenizer), (Tokens { "a,b" })) << returnDelimiters;
        }
    }
}

TEST (StringTokenizer, SetTrimsBlanksNotTheDelimiter)
{
    StringTokenizer tokenizer (String ("x"), ';', false);
    // set replaces the text, delimiter and mode and restarts the walk. The empty piece after the
    // trailing ',' is dropped.
    tokenizer.set (String ("a,"), ',', false);
    EXPECT_EQ (readAll (tokenizer), (Tokens { "a" }));

    // Blanks are trimmed to leave ",a", yet the empty piece before the comma is returned, unlike
    // in the constructor case ",a,,b,".
    tokenizer.set (String ("  ,a  "), String (","), false);
    EXPECT_EQ (tokenizer.countTokens(), 2);
    EXPECT_EQ (readAll (tokenizer), (Tokens { "", "a" }));
}

TEST (StringTokenizer, GetAllTokensAppendsAndKeepsThePosition)
{
    StringTokenizer tokenizer (String ("a.b.c"), '.', false);
    tokenizer.nextToken();

    Array<String> tokens;
    tokens.add (String ("first"));
    // getAllTokens appends every token from the start of the text after the existing entries and
    // leaves the reading position alone, so the next read still gives "b".
    tokenizer.getAllTokens (tokens);

    ASSERT_EQ (tokens.getCount(), 4);
    EXPECT_EQ (bytesOf (tokens[0]), "first");
    EXPECT_EQ (bytesOf (tokens[1]), "a");
    EXPECT_EQ (bytesOf (tokens[3]), "c");
    EXPECT_EQ (bytesOf (tokenizer.nextToken()), "b");
}

TEST (StringTokenizer, PeekResetAndEquality)
{
    StringTokenizer tokenizer (String ("ab,cd"), ',', false);
    // The position is just past the next token. It is 3 when the comma is consumed along with
    // "ab", and 2 when the comma is a token of its own.
    EXPECT_EQ (tokenizer.peekNextPosition(), 3);

    StringTokenizer withDelimiters (String ("ab,cd"), ',', true);
    EXPECT_EQ (withDelimiters.peekNextPosition(), 2);

    // Equality covers the reading position as well as the text and mode. The copy matches until a
    // read, and matches again after reset.
    StringTokenizer copy (tokenizer);
    EXPECT_TRUE (copy == tokenizer);
    EXPECT_TRUE (tokenizer == tokenizer);
    EXPECT_FALSE (withDelimiters == tokenizer);

    tokenizer.nextToken();
    EXPECT_EQ (tokenizer.peekNextPosition(), 5);
    EXPECT_FALSE (copy == tokenizer);

    tokenizer.reset();
    EXPECT_TRUE (copy == tokenizer);

    copy = withDelimiters;
    EXPECT_TRUE (copy == withDelimiters);

    // A tokenizer over a null text equals no other tokenizer here and has nothing to read.
    const StringTokenizer nullText (String(), ',', false);
    EXPECT_FALSE (tokenizer == nullText);
    EXPECT_FALSE (nullText.hasMoreTokens());
}
