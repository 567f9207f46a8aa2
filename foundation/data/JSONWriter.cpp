#include "foundation/data/JSON.h"

#include <cmath>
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
    return text.replace ("\\", "\\\\").replace ("\"", "\\\"");
}
