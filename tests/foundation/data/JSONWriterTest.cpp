/*
 * Pins the exact text JSON::write produces: one line with spaces inside brackets and around
 * colons, the form of each value kind, string escaping, and member names copied without escaping.
 * It also checks null for non-finite doubles, bytes kept as they are, and the writeObject and
 * writeArray forms. A type implementing JSON::Convertible saves and restores itself through a
 * Variant tree.
 */
#include "foundation/data/JSON.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    std::string written (const Variant& value)
    {
        return JSON::write (value).toStdString();
    }

    Variant objectWith (const String& name, const Variant& value)
    {
        // Builds a one-member object for tests that need a container around a single value.
        Variant object (Variant::Type::Object);
        Variant::setMember (object.getObjectRef(), name, value);
        return object;
    }
}

TEST (JSONWriter, NestedTreeOnOneLine)
{
    Variant tree (Variant::Type::Object);
    Array<NamedVariant>& members = tree.getObjectRef();
    Variant::setMember (members, "Name", "Default");
    Variant::setMember (members, "P", Variant (Variant::Type::Array));
    Variant::setMember (members, "x", 0.5);
    Variant::setMember (members, "z", 0.0);
    Variant::setMember (members, "b", 1e6);
    Variant::setMember (members, "v", Variant());

    // Empty containers print with two spaces; 0.0 prints as "0", while 0.5 gets six decimals and
    // 1e6 the exponent form.
    EXPECT_EQ (written (tree),
               R"({ "Name" : "Default", "P" : [  ], "x" : 0.500000, "z" : 0, "b" : 1.000000e+06, "v" : null })");

    Variant list (Variant::Type::Array);
    list.getArrayRef().add (1);
    list.getArrayRef().add (tree);
    list.getArrayRef().add (objectWith ("e", Variant (Variant::Type::Object)));
    EXPECT_EQ (written (list), R"([ 1, { "Name" : "Default", "P" : [  ], "x" : 0.500000, "z" : 0, "b" : 1.000000e+06, "v" : null }, { "e" : {  } } ])");
}

TEST (JSONWriter, ValueTable)
{
    // Void, a String-typed Variant with no text, and a type value cast from 9 all write null,
    // while "" writes an empty quoted string. Zero of either sign is "0", values from 0.5 to -2.25
    // get six decimals, and 1e6 and 1e-7 switch to exponent form.
    const struct { Variant value; std::string text; } cases[] = {
        { Variant(), "null" },
        { Variant (Variant::Type::String), "null" },
        { Variant (static_cast<Variant::Type> (9)), "null" },
        { "", R"("")" },
        { true, "true" },
        { false, "false" },
        { -3, "-3" },
        { 0.0, "0" },
        { -0.0, "0" },
        { 0.5, "0.500000" },
        { 1.0, "1.000000" },
        { -2.25, "-2.250000" },
        { 1e6, "1.000000e+06" },
        { 1e-7, "1.000000e-07" },
        { Variant (Variant::Type::Object), "{  }" },
        { Variant (Variant::Type::Array), "[  ]" },
        { objectWith ("P", Variant (Variant::Type::Array)), R"({ "P" : [  ] })" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (written (c.value), c.text) << c.text;
}

// Raw control characters made strict parsers (Python's json, jq) refuse the bank files.
TEST (JSONWriter, StringsEscapeBackslashQuoteAndControlCharacters)
{
    EXPECT_EQ (written ("\\\""), R"("\\\"")");
    // Slash, non-ASCII bytes and 0x7f stay raw; only the newline and the tab are escaped here.
    EXPECT_EQ (written ("line\nbreak\ttab/\xC3\xA9\x7f"), "\"line\\nbreak\\ttab/\xC3\xA9\x7f\"");
    EXPECT_EQ (JSON::escape ("a\\b\"c").toStdString(), R"(a\\b\"c)");

    const char* const escapes[] = {
        nullptr, "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b", "\\t", "\\n", "\\u000b", "\\f", "\\r", "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    for (int c = 1; c < 0x20; ++c)
    {
        // The trailing zero ends the C string, so the control byte sits between a and b.
        const char text[] = { 'a', static_cast<char> (c), 'b', 0 };
        EXPECT_EQ (written (text), std::string ("\"a") + escapes[c] + "b\"") << c;
    }
}

TEST (JSONWriter, MemberNamesAreWrittenAsTheyAre)
{
    // Names are copied without escaping, so the quote inside a"b appears raw in the output.
    EXPECT_EQ (written (objectWith ("a\"b", 1)), R"({ "a"b" : 1 })");
    EXPECT_EQ (written (objectWith ("\xC3\xA9t\xC3\xA9", 1)), "{ \"\xC3\xA9t\xC3\xA9\" : 1 }");

    Variant unnamed (Variant::Type::Object);
    // A null String name is written as "".
    unnamed.getObjectRef().add (NamedVariant (String(), 1));
    EXPECT_EQ (written (unnamed), R"({ "" : 1 })");
}

// Printed as the C library does ("nan", "inf"), such a value made the whole text unreadable.
TEST (JSONWriter, NonFiniteDoublesAreWrittenAsNull)
{
    Variant state (Variant::Type::Object);
    Variant::setMember (state.getObjectRef(), "gain", std::numeric_limits<double>::quiet_NaN());
    Variant::setMember (state.getObjectRef(), "up", std::numeric_limits<double>::infinity());
    Variant::setMember (state.getObjectRef(), "down", -std::numeric_limits<double>::infinity());
    Variant::setMember (state.getObjectRef(), "kept", 0.5);

    const String text = JSON::write (state);
    // NaN and both infinities write null; read back, each member is present and void.
    EXPECT_EQ (text.toStdString(), R"({ "gain" : null, "up" : null, "down" : null, "kept" : 0.500000 })");

    Variant restored;
    ASSERT_TRUE (JSON::parse (text, restored).success);
    EXPECT_TRUE (restored.getMember ("gain").isVoid());
    EXPECT_EQ (restored.getMember ("kept").getDouble(), 0.5);
}

// Decoding and encoding the text again turned the overlong zero into the end of the text.
TEST (JSONWriter, TextIsKeptByteForByte)
{
    const std::string odd = "a\xC0\x80" "b";
    Variant list (Variant::Type::Array);
    list.getArrayRef().add (String::fromBytes (odd.data(), odd.data() + odd.size()));
    list.getArrayRef().add (1);

    const String text = JSON::write (list);
    // The output holds the string's bytes exactly, and reading them back gives the same bytes.
    EXPECT_EQ (text.toStdString(), "[ \"" + odd + "\", 1 ]");

    Variant restored;
    ASSERT_TRUE (JSON::parse (text, restored).success);
    EXPECT_EQ (restored.getElement (0).getString().toStdString(), odd);
    EXPECT_EQ (restored.getElement (1).getInt(), 1);
}

TEST (JSONWriter, ContainerFormsMatchWrite)
{
    const Variant object = objectWith ("k", "v");
    // writeObject and writeArray give the same text write gives for that container.
    EXPECT_EQ (JSON::writeObject (object).toStdString(), written (object));

    Variant array (Variant::Type::Array);
    array.getArrayRef().add (object);
    EXPECT_EQ (JSON::writeArray (array).toStdString(), R"([ { "k" : "v" } ])");
}

namespace
{
    /** A settings record saved through the interface, which it implements as a second base. */
    class Settings
    {
    public:
        virtual ~Settings() = default;
        double level = 0.25;
    };

    class SavedSettings : public Settings, public JSON::Convertible
    {
    public:
        // The target must already be an object Variant; the test creates it as Type::Object before
        // calling.
        void toJSON (Variant& target) const override
        {
            Variant::setMember (target.getObjectRef(), "level", level);
        }

        Result fromJSON (const Variant& source) override
        {
            const Variant& value = source.getMember ("level");

            // A missing member also fails here, as the empty-object call below shows; an Int is
            // widened to double, so a level written as 1 reads back too.
            if (! value.isNumber())
                return Result (false, "No level.");

            level = value.isDouble() ? value.getDouble() : value.getInt();
            return Result::ok;
        }
    };
}

TEST (JSONWriter, ConvertibleObjectsRoundTripThroughTheInterface)
{
    SavedSettings saved;
    saved.level = 0.75;
    // The calls go through references to the interface, which Settings does not have as its first
    // base.
    const JSON::Convertible& writer = saved;

    Variant tree (Variant::Type::Object);
    writer.toJSON (tree);
    const String text = JSON::write (tree);
    EXPECT_EQ (text.toStdString(), R"({ "level" : 0.750000 })");

    SavedSettings loaded;
    JSON::Convertible& reader = loaded;
    Variant parsed;
    ASSERT_TRUE (JSON::parse (text, parsed).success);
    EXPECT_TRUE (reader.fromJSON (parsed).success);
    EXPECT_EQ (loaded.level, 0.75);
    // An object without "level" gives the failure message and leaves the level unread.
    EXPECT_EQ (reader.fromJSON (Variant (Variant::Type::Object)).message.toStdString(), "No level.");
}
