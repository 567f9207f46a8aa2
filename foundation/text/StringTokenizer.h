#pragma once

#include "containers/Array.h"
#include "foundation/text/String.h"

#include <cstdint>

/**
    Cuts a text into tokens at a delimiter text, such as a version "2.0.0" at its dots.

        StringTokenizer parts ("2.0.0", '.', false);

        while (parts.hasMoreTokens())
            use (parts.nextToken());                      // "2", "0", "0"

    Without returnDelimiters the tokens are the pieces between delimiters, repeated delimiters
    count as one, and construction trims the delimiter from both ends of the text. With it,
    each delimiter is a token of its own and nothing is trimmed. Positions count code points.

    An empty delimiter (the NUL character gives one) never occurs in the text, so the whole
    text is then one token.
*/
class StringTokenizer
{
public:
    /** The delimiter is the one-character text of that byte. */
    StringTokenizer (const String& text, char delimiter, bool returnDelimiters);

    StringTokenizer (const String& text, const String& delimiter, bool returnDelimiters);

    /** True for the same object, or when texts, delimiters, positions and flags are all equal;
        false when the other's text or delimiter is null. */
    bool operator== (const StringTokenizer& other) const noexcept;

    bool hasMoreTokens() const noexcept;

    /** The next token; call it only while hasMoreTokens(). */
    String nextToken();

    /** How many tokens the whole text holds, wherever the reading stands. With returnDelimiters,
        a text made only of delimiters counts each of them twice (",," counts 4). */
    int countTokens() const;

    /** Appends every token of the whole text to tokens (which is not emptied first); the
        reading position is left where it was. */
    void getAllTokens (Array<String>& tokens);

    /** Where the search of the next nextToken() stops: the next delimiter at or after the
        reading position (past it without returnDelimiters), or the text's length. */
    int peekNextPosition() const noexcept;

    /** Back to the first token. */
    void reset() noexcept;

    /** Starts over on a new text, which is trimmed of blanks (not of the delimiter). */
    void set (const String& newText, const String& newDelimiter, bool shouldReturnDelimiters);
    void set (const String& newText, char newDelimiter, bool shouldReturnDelimiters);

private:
    int64_t delimiterLength() const noexcept    { return delimiter.length(); }

    /** The next delimiter at or after from, or -1; an empty delimiter never occurs. */
    int64_t nextDelimiter (int64_t from) const noexcept;

    /** True when the whole delimiter stands at index. */
    bool delimiterAt (int64_t index) const noexcept;

    String text;
    String delimiter;
    int64_t position = 0;
    bool returnDelimiters;
};
