/*
 * Line, padding, quoting and case helpers for String. The line helpers cut the text with a
 * StringTokenizer on '\n' that returns the line feeds as tokens, so each line and each line feed
 * comes out separately. Padding and centring build their result in a StringBuilder.
 */
#include "foundation/text/String.h"

#include "foundation/text/StringBuilder.h"
#include "foundation/text/StringTokenizer.h"

#include <cstring>

namespace
{
    bool isLineFeed (const String& piece) noexcept
    {
        return std::strcmp (piece.toCString(), "\n") == 0;
    }

    bool isQuote (int32_t character) noexcept
    {
        return character == '\'' || character == '"';
    }
}

//==============================================================================
int String::getNumLines() const noexcept
{
    // Counts line-feed bytes plus one, so an empty or null text has 1 line and "a\n" has 2.
    int lines = 1;

    if (buffer != nullptr)
        for (const char* byte = buffer->data; *byte != 0; ++byte)
            if (*byte == '\n')
                ++lines;

    return lines;
}

Array<String> String::splitLines() const
{
    if (isEmpty())
        return Array<String> (0);

    // Each empty line is kept as a "\n" piece: "a\n\nb" gives "a", "\n", "b".
    Array<String> lines;
    StringTokenizer pieces (*this, '\n', true);
    bool afterLineFeed = false;

    while (pieces.hasMoreTokens())
    {
        const String piece = pieces.nextToken();
        const bool lineFeed = isLineFeed (piece);

        // Only a line feed that follows another one stands for an empty line.
        if (! lineFeed || afterLineFeed)
            lines.add (piece);

        afterLineFeed = lineFeed;
    }

    return lines;
}

int String::getMaxLineLength() const
{
    int64_t longest = 0;
    StringTokenizer lines (*this, '\n', true);

    while (lines.hasMoreTokens())
    {
        // Lines are measured without their outer spaces, and a line-feed token counts as length 1.
        const int64_t lineLength = lines.nextToken().trim (' ').length();
        longest = lineLength > longest ? lineLength : longest;
    }

    return static_cast<int> (longest);
}

String String::centreLines() const
{
    const int64_t width = getMaxLineLength();
    StringBuilder centred;
    StringTokenizer lines (*this, '\n', true);

    while (lines.hasMoreTokens())
    {
        const String line = lines.nextToken().trim (' ');
        const int64_t missing = width - line.length();

        // Indents by half the shortfall, rounded down: width 7 and "abc" give two spaces, and a
        // shortfall of 1 adds none. The outer spaces of each line are dropped, and nothing is
        // padded after it.
        if (! isLineFeed (line) && missing >= 2)
            centred.appendSpaces (missing / 2);

        centred.append (line);
    }

    return centred.toString();
}

String String::pad (int width, int alignment) const
{
    const int64_t missing = width - numCodePoints;

    // Alignment 0 pads on the right, 1 on the left, and 2 on both sides with the extra space
    // after: missing 5 gives 2 before and 3 after. Any other alignment leaves the text unchanged.
    if (missing <= 0 || alignment < 0 || alignment > 2)
        return *this;

    StringBuilder padded;
    padded.append (*this);

    if (alignment == 0)
        padded.appendSpaces (missing);
    else if (alignment == 1)
        padded.prependSpaces (missing);
    else
        padded.prependSpaces (missing / 2).appendSpaces (missing - missing / 2);

    return padded.toString();
}

//==============================================================================
String String::surround (const String& left, const String& right) const   { return left + *this + right; }
String String::surround (const String& both) const                        { return surround (both, both); }
String String::surround (int32_t both) const                              { return surround (both, both); }
String String::surround (int32_t open, int32_t close) const               { return surround (String (open), String (close)); }

String String::parenthesize() const    { return surround ('(', ')'); }
String String::bracket() const         { return surround ('[', ']'); }
String String::brace() const           { return surround ('{', '}'); }
String String::angleBracket() const    { return surround ('<', '>'); }

bool String::isQuoted() const
{
    // Only the first character after trimming spaces is tested, so "'abc" counts as quoted.
    return isQuote (trim (' ').getCharAt (0));
}

String String::unquoted() const
{
    const String trimmed = trim (' ');
    // One quote is dropped from each end independently and the two need not match, so 'a" gives
    // "a", and a lone quote gives an empty text.
    const int64_t start = isQuote (trimmed.getCharAt (0)) ? 1 : 0;
    int64_t end = trimmed.length();

    if (end > start && isQuote (trimmed.getCharAt (end - 1)))
        --end;

    return trimmed.substring (start, end);
}

String String::toUpperCamelCase() const
{
    StringBuilder joined;
    // The whole text is lowercased first, so "hELLO  world" gives "HelloWorld"; repeated spaces
    // give no empty words.
    StringTokenizer words (trim (' ').toLowerCase(), ' ', false);

    while (words.hasMoreTokens())
    {
        const String word = words.nextToken();
        joined.append (String (toUpperCodePoint (word.getCharAt (0))));
        joined.append (word.substring (1));
    }

    return joined.toString();
}
