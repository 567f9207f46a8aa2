/*
 * Implements StringTokenizer by repeated indexOf calls on the stored text, starting from the
 * reading position. nextToken takes the text up to the next delimiter and moves position past it;
 * with returnDelimiters it hands out the delimiter itself as its own token. countTokens and
 * peekNextPosition run the same search without moving position.
 */
#include "foundation/text/StringTokenizer.h"

StringTokenizer::StringTokenizer (const String& textToCut, char delimiterCharacter, bool shouldReturnDelimiters)
    : StringTokenizer (textToCut, String (delimiterCharacter), shouldReturnDelimiters)
{
}

// Trimming happens only when neither text nor delimiter is null and delimiters are not returned.
StringTokenizer::StringTokenizer (const String& textToCut, const String& delimiterText, bool shouldReturnDelimiters)
    : text (shouldReturnDelimiters || delimiterText.isNull() || textToCut.isNull() ? textToCut : textToCut.trim (delimiterText)),
      delimiter (delimiterText),
      returnDelimiters (shouldReturnDelimiters)
{
}

bool StringTokenizer::operator== (const StringTokenizer& other) const noexcept
{
    if (this == &other)
        return true;

    if (other.text.isNull() || other.delimiter.isNull())
        return false;

    return text == other.text && delimiter == other.delimiter
            && position == other.position && returnDelimiters == other.returnDelimiters;
}

int64_t StringTokenizer::nextDelimiter (int64_t from) const noexcept
{
    return text.indexOf (delimiter, from);
}

bool StringTokenizer::delimiterAt (int64_t index) const noexcept
{
    return delimiterLength() > 0 && text.startsWith (delimiter, index);
}

bool StringTokenizer::hasMoreTokens() const noexcept
{
    return position < text.length();
}

String StringTokenizer::nextToken()
{
    const int64_t found = nextDelimiter (position);
    const int64_t end = found >= 0 ? found : text.length();

    if (returnDelimiters)
    {
        // Position stands on a delimiter only when delimiters are returned. The delimiter becomes
        // the token and is stepped over, so "a,,b" yields "a", ",", ",", "b".
        if (end == position)
        {
            position += delimiterLength();
            return delimiter;
        }

        const String token = text.substring (position, end);
        position = end;
        return token;
    }

    // Without returnDelimiters, "a,,b" gives "a" and then "b": the loop below moves next from 2 to
    // 3.
    const String token = text.substring (position, end);
    int64_t next = found >= 0 ? found + delimiterLength() : text.length();

    // Repeated delimiters count as one, so no empty tokens stand between them.
    while (next < text.length() && delimiterAt (next))
        next += delimiterLength();

    position = next;
    return token;
}

int StringTokenizer::countTokens() const
{
    const int64_t size = delimiterLength();
    int64_t begin = 0;
    int64_t end = text.length();
    int count = 0;

    if (returnDelimiters)
    {
        // With returnDelimiters, each delimiter at either end is one token. These are cut off
        // first, leaving begin and end around the inner text.
        for (; delimiterAt (begin); begin += size)
            ++count;

        for (; end - size >= 0 && delimiterAt (end - size); end -= size)
            ++count;
    }

    while (begin < end)
    {
        const int64_t found = nextDelimiter (begin);

        // When no delimiter is left before end, the rest is the last token.
        if (found < 0 || found + size > end)
            return count + 1;

        // This counts a token plus the delimiter after it, or just the token. Each further
        // repeated delimiter adds one only when delimiters are returned. "a,b" counts 2 without
        // returnDelimiters.
        count += returnDelimiters ? 2 : 1;

        for (begin = found + size; delimiterAt (begin); begin += size)
            if (returnDelimiters)
                ++count;
    }

    return count;
}

void StringTokenizer::getAllTokens (Array<String>& tokens)
{
    const int64_t remembered = position;
    position = 0;

    if (! text.isEmpty())
        while (hasMoreTokens())
            tokens.push (nextToken());

    position = remembered;
}

int StringTokenizer::peekNextPosition() const noexcept
{
    const int64_t found = nextDelimiter (position);

    if (found < 0)
        return static_cast<int> (text.length());

    return static_cast<int> (returnDelimiters ? found : found + delimiterLength());
}

void StringTokenizer::reset() noexcept
{
    position = 0;
}

void StringTokenizer::set (const String& newText, const String& newDelimiter, bool shouldReturnDelimiters)
{
    text = newText.isNull() ? newText : newText.trim (' ');
    delimiter = newDelimiter;
    returnDelimiters = shouldReturnDelimiters;
    position = 0;
}

void StringTokenizer::set (const String& newText, char newDelimiter, bool shouldReturnDelimiters)
{
    set (newText, String (newDelimiter), shouldReturnDelimiters);
}
