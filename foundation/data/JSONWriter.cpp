#include "foundation/data/JSON.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
    void appendValue (std::string& text, const Variant& value);

    void appendObject (std::string& text, const Array<NamedVariant>& members)
    {
        text += "{ ";

        for (int i = 0; i < members.getCount(); ++i)
        {
            if (i > 0)
                text += ", ";

            // Names are written as they are; a name without buffer is written empty.
            const char* name = members[i].getName().toCString();
            text += '"';
            text += name != nullptr ? name : "";
            text += "\" : ";
            appendValue (text, members[i].getValue());
        }

        text += " }";
    }

    void appendArray (std::string& text, const Array<Variant>& elements)
    {
        text += "[ ";

        for (int i = 0; i < elements.getCount(); ++i)
        {
            if (i > 0)
                text += ", ";

            appendValue (text, elements[i]);
        }

        text += " ]";
    }

    void appendValue (std::string& text, const Variant& value)
    {
        if (value.isObject())
            appendObject (text, value.getObjectRef());
        else if (value.isArray())
            appendArray (text, value.getArrayRef());
        else
            text += JSON::write (value).toCString();
    }

    /** The whole tree goes into one byte buffer, which becomes a String once. Its bytes are
        kept as they are: decoding and encoding them again would turn an overlong zero inside
        a string into the end of the text and cut the document short. */
    template <typename Appender, typename Elements>
    String writeContainer (Appender append, const Elements& elements)
    {
        std::string text;
        text.reserve (128);
        append (text, elements);
        return String::fromBytes (text.data(), text.data() + text.size());
    }
}

//==============================================================================
String JSON::write (const Variant& value)
{
    switch (value.getType())
    {
        case Variant::Type::Bool:
            return value.getBool() ? "true" : "false";

        case Variant::Type::Int:
            return String (value.getInt(), "%i");

        case Variant::Type::Double:
            // "nan" or "inf" would make the whole text unreadable: such values are lost as null.
            return std::isfinite (value.getDouble()) ? String (value.getDouble(), "%f") : String ("null");

        case Variant::Type::String:
            if (value.getStringRef().isNull())
                return "null";

            return String ("\"") + escape (value.getStringRef()) + String ("\"");

        case Variant::Type::Object:
            return writeObject (value);

        case Variant::Type::Array:
            return writeArray (value);

        default:
            return "null";
    }
}

String JSON::writeObject (const Variant& object)
{
    return writeContainer (appendObject, object.getObjectRef());
}

String JSON::writeArray (const Variant& array)
{
    return writeContainer (appendArray, array.getArrayRef());
}

String JSON::escape (const String& text)
{
    const char* const first = text.toCString();
    if (first == nullptr)
        return text;
    const char* const end = first + text.getSizeInBytes (false);

    const auto needsEscape = [] (char c) { return c == '"' || c == '\\' || static_cast<unsigned char> (c) < 0x20; };
    if (std::none_of (first, end, needsEscape))
        return text;

    // Byte by byte: a control character or an ASCII quote is never part of a longer character,
    // and bytes that are not UTF-8 stay as they are.
    std::string escaped;
    escaped.reserve (static_cast<size_t> (end - first) + 16);
    for (const char* c = first; c != end; ++c)
    {
        switch (*c)
        {
            case '"':   escaped += "\\\""; break;
            case '\\':  escaped += "\\\\"; break;
            case '\b':  escaped += "\\b"; break;
            case '\f':  escaped += "\\f"; break;
            case '\n':  escaped += "\\n"; break;
            case '\r':  escaped += "\\r"; break;
            case '\t':  escaped += "\\t"; break;
            default:
                if (static_cast<unsigned char> (*c) < 0x20)
                {
                    char code[8];
                    std::snprintf (code, sizeof (code), "\\u%04x", static_cast<unsigned> (static_cast<unsigned char> (*c)));
                    escaped += code;
                }
                else
                {
                    escaped += *c;
                }
        }
    }
    return String::fromBytes (escaped.data(), escaped.data() + escaped.size());
}
