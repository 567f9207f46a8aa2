#include "foundation/text/String.h"

#include <cstdlib>
#include <cstring>

namespace
{
    using CodePointMapping = int32_t (*) (int32_t) noexcept;

    void mapCodePoints (const int32_t* source, int32_t* target, CodePointMapping mapping) noexcept
    {
        for (; *source != 0; ++source, ++target)
            *target = mapping (*source);
    }

    int32_t* mappedCopy (const int32_t* source, CodePointMapping mapping)
    {
        size_t count = 0;

        while (source[count] != 0)
            ++count;

        auto* copy = static_cast<int32_t*> (std::malloc ((count + 1) * sizeof (int32_t)));
        mapCodePoints (source, copy, mapping);
        copy[count] = 0;
        return copy;
    }

    /** The text decoded, mapped and encoded again, in bytes from malloc. */
    char* mappedText (const char* text, CodePointMapping mapping)
    {
        int32_t* codePoints = String::decodeUTF8 (text);
        mapCodePoints (codePoints, codePoints, mapping);
        char* bytes = String::encodeUTF8 (codePoints);
        std::free (codePoints);
        return bytes;
    }

    /** The lower case of a text, held for one comparison. */
    struct LowerCaseText
    {
        explicit LowerCaseText (const String& text)
            : bytes (mappedText (text.toCString(), String::toLowerCodePoint)) {}

        ~LowerCaseText()    { std::free (bytes); }

        LowerCaseText (const LowerCaseText&) = delete;
        LowerCaseText& operator= (const LowerCaseText&) = delete;

        char* bytes;
    };

    int sign (int value) noexcept
    {
        return (value > 0) - (value < 0);
    }

    /** Null Strings order first and equal each other, as in String::compareFrom. */
    int compareNulls (const String& a, const String& b) noexcept
    {
        return static_cast<int> (b.isNull()) - static_cast<int> (a.isNull());
    }
}

//==============================================================================
void String::upperCaseCodePoints (const int32_t* source, int32_t* target) noexcept
{
    mapCodePoints (source, target, toUpperCodePoint);
}

void String::lowerCaseCodePoints (const int32_t* source, int32_t* target) noexcept
{
    mapCodePoints (source, target, toLowerCodePoint);
}

void String::upperCaseCodePoints (int32_t* codePoints) noexcept
{
    mapCodePoints (codePoints, codePoints, toUpperCodePoint);
}

void String::lowerCaseCodePoints (int32_t* codePoints) noexcept
{
    mapCodePoints (codePoints, codePoints, toLowerCodePoint);
}

int32_t* String::upperCaseCodePoints (const int32_t* source)
{
    return mappedCopy (source, toUpperCodePoint);
}

int32_t* String::lowerCaseCodePoints (const int32_t* source)
{
    return mappedCopy (source, toLowerCodePoint);
}

Utf8Buffer* Utf8Buffer::toUpperCase() const
{
    return data != nullptr ? new CharPointer (mappedText (data, String::toUpperCodePoint)) : nullptr;
}

Utf8Buffer* Utf8Buffer::toLowerCase() const
{
    return data != nullptr ? new CharPointer (mappedText (data, String::toLowerCodePoint)) : nullptr;
}

String String::toUpperCase() const
{
    return buffer != nullptr ? String (buffer->toUpperCase()) : String();
}

String String::toLowerCase() const
{
    return buffer != nullptr ? String (buffer->toLowerCase()) : String();
}

//==============================================================================
int String::compareIgnoreCase (const String& a, const String& b)
{
    return compareIgnoreCaseFrom (a, b, 0);
}

int String::compareIgnoreCaseFrom (const String& a, const String& b, int64_t start)
{
    if (a.isNull() || b.isNull())
        return compareNulls (a, b);

    const LowerCaseText lowerA (a), lowerB (b);
    return sign (std::strcmp (Utf8Buffer::skipCodePoints (lowerA.bytes, start), lowerB.bytes));
}

bool String::equalsIgnoreCase (const String& a, const String& b)
{
    if (a.isNull() || b.isNull())
        return false;

    const LowerCaseText lowerA (a), lowerB (b);
    return std::strcmp (lowerA.bytes, lowerB.bytes) == 0;
}
