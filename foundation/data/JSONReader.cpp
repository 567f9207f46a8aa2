#include "foundation/data/JSON.h"

#include "foundation/text/NumberScanner.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
    bool isBlank (char c) noexcept
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    void skipBlanks (JSON::ReadPosition& position) noexcept
    {
        while (isBlank (*position.next))
            ++position.next;
    }

    /** Steps whole characters up to the next byte equal to wanted; false when the text ends. A
        character ends at the first byte that is no continuation byte, so an ASCII byte is never
        taken into the character before it, whatever bytes precede it. */
    bool advanceTo (JSON::ReadPosition& position, char wanted) noexcept
    {
        while (*position.next != wanted)
        {
            if (*position.next == 0)
                return false;

            position.next = Utf8Buffer::nextCodePoint (position.next);
        }

        return true;
    }

    /** The value of four hexadecimal digits at text, or -1 when one of them is not one. */
    int32_t readHexQuad (const char* text) noexcept
    {
        int32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return -1; // also at the terminator: nothing after it is read
            value = value * 16 + digit;
        }
        return value;
    }

    /** The escape at text (a backslash): its length in bytes with the character it stands for,
        or 0 when it is none. A surrogate pair makes one character; the zero character and a
        surrogate without its partner are refused, as no String holds them. */
    int readEscape (const char* text, uint32_t& character) noexcept
    {
        switch (text[1])
        {
            case '"':   character = '"'; return 2;
            case '\\':  character = '\\'; return 2;
            case '/':   character = '/'; return 2;
            case 'b':   character = '\b'; return 2;
            case 'f':   character = '\f'; return 2;
            case 'n':   character = '\n'; return 2;
            case 'r':   character = '\r'; return 2;
            case 't':   character = '\t'; return 2;
            case 'u':   break;
            default:    return 0;
        }

        const int32_t unit = readHexQuad (text + 2);
        if (unit <= 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return 0;
        if (unit < 0xD800 || unit > 0xDBFF)
        {
            character = static_cast<uint32_t> (unit);
            return 6;
        }

        const int32_t low = text[6] == '\\' && text[7] == 'u' ? readHexQuad (text + 8) : -1;
        if (low < 0xDC00 || low > 0xDFFF)
            return 0;
        character = 0x10000 + ((static_cast<uint32_t> (unit) - 0xD800) << 10) + (static_cast<uint32_t> (low) - 0xDC00);
        return 12;
    }

    void appendUtf8 (std::string& text, uint32_t character)
    {
        if (character < 0x80)
        {
            text += static_cast<char> (character);
        }
        else if (character < 0x800)
        {
            text += static_cast<char> (0xC0 | (character >> 6));
            text += static_cast<char> (0x80 | (character & 0x3F));
        }
        else if (character < 0x10000)
        {
            text += static_cast<char> (0xE0 | (character >> 12));
            text += static_cast<char> (0x80 | ((character >> 6) & 0x3F));
            text += static_cast<char> (0x80 | (character & 0x3F));
        }
        else
        {
            text += static_cast<char> (0xF0 | (character >> 18));
            text += static_cast<char> (0x80 | ((character >> 12) & 0x3F));
            text += static_cast<char> (0x80 | ((character >> 6) & 0x3F));
            text += static_cast<char> (0x80 | (character & 0x3F));
        }
    }

    Result failure (Variant& target, const String& message)
    {
        target = Variant::nullVariant;
        return Result (false, message);
    }

    /** One more enclosing Object or Array for as long as it is being read. */
    class NestingLevel
    {
    public:
        explicit NestingLevel (JSON::ReadPosition& readPosition) noexcept : position (readPosition)   { ++position.depth; }
        ~NestingLevel()                                                                                { --position.depth; }

        NestingLevel (const NestingLevel&) = delete;
        NestingLevel& operator= (const NestingLevel&) = delete;

        bool isTooDeep() const noexcept     { return position.depth > JSON::maximumNestingDepth; }

    private:
        JSON::ReadPosition& position;
    };

    /** Finds an Object's members by name while it is read, so that a repeated name keeps its first
        position and takes the last value: a scan while the Object is small, then an open-addressed
        table of positions, so that reading stays linear in the number of members. */
    class MemberIndex
    {
    public:
        explicit MemberIndex (Array<NamedVariant>& objectMembers) noexcept : members (objectMembers) {}

        /** The value of the member named name, appended as a void value when it is new. */
        Variant& valueFor (const String& name)
        {
            const int count = members.getCount();

            if (count > largestScanned && 2 * count >= static_cast<int> (slots.size()))
                rebuild (4 * count);

            int* slot = slots.empty() ? nullptr : &slotFor (name);
            const int found = slot != nullptr ? *slot - 1 : scan (name);

            if (found >= 0)
                return members[found].getValue();

            members.add (NamedVariant (name, Variant::nullVariant));

            if (slot != nullptr)
                *slot = count + 1;

            return members[count].getValue();
        }

    private:
        static constexpr int largestScanned = 16;

        int scan (const String& name) const noexcept
        {
            for (int i = 0; i < members.getCount(); ++i)
                if (members[i].getName() == name)
                    return i;

            return -1;
        }

        /** The slot holding name's position plus one, or the empty slot (0) where it would go. */
        int& slotFor (const String& name) noexcept
        {
            const size_t mask = slots.size() - 1;
            const uint32_t mixed = static_cast<uint32_t> (name.hashCode()) * 2654435769u;   // Fibonacci hashing: the top bits

            for (size_t i = mixed >> shift;; i = (i + 1) & mask)
                if (slots[i] == 0 || members[slots[i] - 1].getName() == name)
                    return slots[i];
        }

        void rebuild (int capacity)
        {
            size_t size = 64;
            shift = 26;

            for (; size < static_cast<size_t> (capacity); size *= 2)
                --shift;

            slots.assign (size, 0);

            for (int i = 0; i < members.getCount(); ++i)
                slotFor (members[i].getName()) = i + 1;
        }

        Array<NamedVariant>& members;
        std::vector<int> slots;
        int shift = 32;
    };

    static_assert (JSON::maximumNestingDepth == 512, "the message below names the limit");
    const char* const tooDeepMessage = "Nesting deeper than 512 levels is not supported.";

    /** A literal's value is set either way; its word is only passed over when spelt out in full. */
    Result readLiteral (JSON::ReadPosition& position, Variant& target, const Variant& value, const char* word)
    {
        target = value;
        const size_t length = std::strlen (word);

        if (std::strncmp (position.next, word, length) == 0)
            position.next += length;

        return Result::ok;
    }
}

//==============================================================================
Result JSON::parse (String text, Variant& target)
{
    ReadPosition position { text.isNull() ? "" : text.toCString(), 0 };
    skipBlanks (position);

    switch (*position.next)
    {
        case 0:
            target = Variant::nullVariant;
            return Result::ok;

        case '{':
            ++position.next;
            return parseObject (position, target);

        case '[':
            ++position.next;
            return parseArray (position, target);

        default:
            return Result (false, "Not a valid JSON root.");
    }
}

Result JSON::parseObject (ReadPosition& position, Variant& target)
{
    const NestingLevel level (position);

    if (level.isTooDeep())
        return failure (target, tooDeepMessage);

    if (target.isObject())
        target.getObjectRef().clearAndReserve (0);
    else
        target = Variant (Variant::Type::Object);

    MemberIndex members (target.getObjectRef());

    for (;;)
    {
        skipBlanks (position);

        if (*position.next == 0)
            return failure (target, "Unexpected end-of-input in object declaration");

        if (*position.next == '}')
        {
            ++position.next;
            return Result::ok;
        }

        if (*position.next != '"')
            return failure (target, "Expected object member declaration.");

        // The name ends at the next quote: a backslash is an ordinary character here.
        const char* nameStart = ++position.next;

        if (! advanceTo (position, '"'))
            return failure (target, "Expected terminating \" char.");

        const String name = String::fromBytes (nameStart, position.next++);

        if (name.isEmpty())
            return failure (target, "Expected object member declaration.");

        // Older texts may hold other characters before the colon; they are passed over.
        skipBlanks (position);

        if (! advanceTo (position, ':'))
            return failure (target, "Expected ':' char.");

        ++position.next;

        Variant value;
        const Result valueRead = parseValue (position, value);

        if (! valueRead.success)
            return valueRead;

        // Moved into place: copying would make deep nesting cost its depth times the text.
        members.valueFor (name) = std::move (value);

        skipBlanks (position);
        const char separator = *position.next;

        if (separator != ',' && separator != '}')
            return failure (target, "Expected object member declaration.");

        ++position.next;

        if (separator == '}')
            return Result::ok;
    }
}

Result JSON::parseArray (ReadPosition& position, Variant& target)
{
    const NestingLevel level (position);

    if (level.isTooDeep())
        return failure (target, tooDeepMessage);

    if (target.isArray())
        target.getArrayRef().clearAndReserve (0);
    else
        target = Variant (Variant::Type::Array);

    for (;;)
    {
        skipBlanks (position);

        if (*position.next == 0)
            return failure (target, "Unexpected end-of-input in object declaration.");

        if (*position.next == ']')
        {
            ++position.next;
            return Result::ok;
        }

        Variant element;
        const Result elementRead = parseValue (position, element);

        if (! elementRead.success)
            return elementRead;

        Array<Variant>& elements = target.getArrayRef();
        elements.add (Variant::nullVariant);
        elements[elements.getCount() - 1] = std::move (element);

        skipBlanks (position);
        const char separator = *position.next;

        if (separator != ',' && separator != ']')
            return failure (target, "Expected end of array character ']'.");

        ++position.next;

        if (separator == ']')
            return Result::ok;
    }
}

Result JSON::parseValue (ReadPosition& position, Variant& target)
{
    skipBlanks (position);

    switch (*position.next)
    {
        case '"':
            ++position.next;
            return parseString (position, target);

        case '+': case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            return parseNumber (position, target);

        case '[':
            ++position.next;
            return parseArray (position, target);

        case '{':
            ++position.next;
            return parseObject (position, target);

        case 't':   return readLiteral (position, target, true, "true");
        case 'f':   return readLiteral (position, target, false, "false");
        case 'n':   return readLiteral (position, target, Variant::nullVariant, "null");

        default:
            return failure (target, "Unexpected value.");
    }
}

Result JSON::parseString (ReadPosition& position, Variant& target)
{
    const char* contentStart = position.next;
    bool hasEscapes = false;

    while (*position.next != '"')
    {
        if (*position.next == 0)
            return failure (target, "Expected end of string character '\"'.");

        if (*position.next == '\\')
        {
            uint32_t character = 0;
            const int length = readEscape (position.next, character);
            if (length == 0)
                return failure (target, "Invalid character escaping sequence.");

            hasEscapes = true;
            position.next += length;
            continue;
        }

        position.next = Utf8Buffer::nextCodePoint (position.next);
    }

    const String content = String::fromBytes (contentStart, position.next++);
    target = hasEscapes ? unescape (content) : content;
    return Result::ok;
}

Result JSON::parseNumber (ReadPosition& position, Variant& target)
{
    const char* tokenStart = position.next++;

    while (*position.next != 0 && ! isBlank (*position.next)
           && *position.next != ',' && *position.next != '}' && *position.next != ']')
        ++position.next;

    if (! NumberScanner::isWholeNumber (tokenStart, position.next))
        return failure (target, String ("Number format not valid: ") + String::fromBytes (tokenStart, position.next));

    // The token is followed by a byte that ends every number, so it is read in place.
    if (std::find_if (tokenStart, position.next, [] (char c) { return c == '.' || c == 'e' || c == 'E'; }) != position.next)
        target = NumberScanner::readDouble (tokenStart);
    else
        target = String::parseInt (tokenStart);

    return Result::ok;
}

String JSON::unescape (const String& content)
{
    const char* c = content.toCString();
    if (c == nullptr)
        return content;

    std::string text;
    text.reserve (static_cast<size_t> (content.getSizeInBytes (false)));
    while (*c != 0)
    {
        uint32_t character = 0;
        const int length = *c == '\\' ? readEscape (c, character) : 0;
        if (length == 0)
        {
            text += *c++;
            continue;
        }
        appendUtf8 (text, character);
        c += length;
    }
    return String::fromBytes (text.data(), text.data() + text.size());
}
