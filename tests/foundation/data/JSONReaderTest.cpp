/*
 * Exercises JSON::parse on raw byte text. It covers the exact message for each failure, lenient
 * forms the reader accepts, how number tokens become Int or Double, literals, strings and escapes,
 * and multi-byte characters cut short. It also covers repeated member names, what the target holds
 * after a failure, the nesting limit and text owned by the target itself. The helpers wrap
 * std::string bytes into a String without re-encoding them and then parse; parsedValue also
 * expects success, so each test states only its input and the result it expects.
 */
#include "foundation/data/JSON.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    /** The text's bytes as they are, without any re-encoding. */
    String rawText (const std::string& bytes)
    {
        // fromBytes takes the byte range as it is, so test texts can hold bytes that are not valid
        // UTF-8 or sequences cut short.
        return String::fromBytes (bytes.data(), bytes.data() + bytes.size());
    }

    Result parsed (const std::string& text, Variant& target)
    {
        return JSON::parse (rawText (text), target);
    }

    Variant parsedValue (const std::string& text)
    {
        Variant target;
        const Result result = parsed (text, target);
        // EXPECT rather than ASSERT: a failure reports the text and the message, and the caller
        // still gets whatever the reader left in the target.
        EXPECT_TRUE (result.success) << text << ": " << result.message.toStdString();
        return target;
    }

    /** depth openings, the innermost text, depth closings. */
    std::string nested (const std::string& open, const std::string& innermost, const std::string& close, int depth)
    {
        // Example: open "[", innermost "" and close "]" with depth 2 give "[[]]".
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += innermost;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    }
}

TEST (JSONReader, EachFailureHasItsMessage)
{
    const struct { std::string text; std::string message; } cases[] = {
        { "1", "Not a valid JSON root." },
        { "\"text\"", "Not a valid JSON root." },
        { "true", "Not a valid JSON root." },
        { "{", "Unexpected end-of-input in object declaration" },
        { "{ \"a\" : 1,", "Unexpected end-of-input in object declaration" },
        { "{ \"abc", "Expected terminating \" char." },
        { "{ \"a\" 1 }", "Expected ':' char." },
        { "{ , }", "Expected object member declaration." },
        { "{ \"\" : 1 }", "Expected object member declaration." },
        { "{ \"a\" : 1 \"b\" : 2 }", "Expected object member declaration." },
        { "{ \"a\" : 1,, }", "Expected object member declaration." },
        { "{ \"a\" : 1", "Expected object member declaration." },
        { "{ \"a\" : tru }", "Expected object member declaration." },
        { "[ , ]", "Unexpected value." },
        { "[ 1,, ]", "Unexpected value." },
        { "[ .5 ]", "Unexpected value." },
        { "[ x ]", "Unexpected value." },
        { "{ \"a\" : }", "Unexpected value." },
        { "[ \"a\\xb\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\u004\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\u00g1\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\u0000\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\ud83d\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\ud83d\\u0041\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\ude00\" ]", "Invalid character escaping sequence." },
        { "[ \"a\\u", "Invalid character escaping sequence." },
        { "[ \"abc", "Expected end of string character '\"'." },
        { "[ - ]", "Number format not valid: -" },
        { "[ 1e ]", "Number format not valid: 1e" },
        { "[ 1.2.3 ]", "Number format not valid: 1.2.3" },
        { "{ \"a\" : 1:2 }", "Number format not valid: 1:2" },
        { "[ 1e999 ]", "Number format not valid: 1e999" },
        { "[", "Unexpected end-of-input in object declaration." },
        { "[ 1,", "Unexpected end-of-input in object declaration." },
        { "[ 1 2 ]", "Expected end of array character ']'." },
        { "[ 1", "Expected end of array character ']'." },
        { "[ nul ]", "Expected end of array character ']'." },
        { "[ nullx ]", "Expected end of array character ']'." },
    };

    for (const auto& c : cases)
    {
        Variant target;
        const Result result = parsed (c.text, target);
        EXPECT_FALSE (result.success) << c.text;
        // Checking the message as well as the failure pins which branch of the reader stopped the
        // scan.
        EXPECT_EQ (result.message.toStdString(), c.message) << c.text;
    }
}

TEST (JSONReader, LenientFormsThatOlderTextsMayHold)
{
    // Blank text is not an error: it succeeds and leaves the target void.
    EXPECT_TRUE (parsedValue ("").isVoid());
    EXPECT_TRUE (parsedValue (" \t\r\n").isVoid());
    EXPECT_EQ (parsedValue ("{}").getObjectRef().getCount(), 0);
    EXPECT_EQ (parsedValue (" \n {\"a\":1}").getMember ("a").getInt(), 1);
    // Trailing commas are accepted in arrays and objects, and text after a complete root, as in
    // "[1] x", is ignored.
    EXPECT_EQ (parsedValue ("[1,]").getArrayRef().getCount(), 1);
    EXPECT_EQ (parsedValue ("{\"a\":1,}").getObjectRef().getCount(), 1);
    EXPECT_EQ (parsedValue ("[1] x").getElement (0).getInt(), 1);

    // A repeated name keeps its first position and takes the last value, so the count is 2 and "a"
    // holds 3.
    const Variant repeated = parsedValue ("{\"a\":1,\"b\":2,\"a\":3}");
    ASSERT_EQ (repeated.getObjectRef().getCount(), 2);
    EXPECT_EQ (Variant::memberAt (repeated.getObjectRef(), 0).getName().toStdString(), "a");
    EXPECT_EQ (repeated.getMember ("a").getInt(), 3);

    const Variant packed = parsedValue ("{\"a\":1,\"b\":2}");
    EXPECT_EQ (packed.getMember ("b").getInt(), 2);
}

TEST (JSONReader, NumbersReadAsAStringStreamReadsThem)
{
    // Tokens are read the way a string stream reads them: a leading plus and leading zeros are
    // accepted. A token with no point or exponent becomes Int, and "-0" stays Int 0. An integer
    // past the 32-bit range is clamped to the nearest limit, so 99999999999 becomes 2147483647. A
    // point or an exponent makes a Double.
    const struct { std::string token; Variant::Type type; double value; } cases[] = {
        { "+1", Variant::Type::Int, 1 },
        { "007", Variant::Type::Int, 7 },
        { "-0", Variant::Type::Int, 0 },
        { "0", Variant::Type::Int, 0 },
        { "-42", Variant::Type::Int, -42 },
        { "99999999999", Variant::Type::Int, 2147483647 },
        { "-99999999999", Variant::Type::Int, -2147483648.0 },
        { "1e3", Variant::Type::Double, 1000 },
        { "1E-2", Variant::Type::Double, 0.01 },
        { "2.50", Variant::Type::Double, 2.5 },
        { "0.500000", Variant::Type::Double, 0.5 },
        { "1.000000e+06", Variant::Type::Double, 1e6 },
    };

    for (const auto& c : cases)
    {
        const Variant value = parsedValue ("[" + c.token + "]").getElement (0);
        ASSERT_EQ (value.getType(), c.type) << c.token;
        // Both kinds are compared as double, so one expected value column serves Int and Double
        // cases.
        EXPECT_EQ (value.isInt() ? value.getInt() : value.getDouble(), c.value) << c.token;
    }
}

TEST (JSONReader, Literals)
{
    const Variant values = parsedValue ("[true, false, null]");
    EXPECT_TRUE (values.getElement (0).isBool());
    EXPECT_TRUE (values.getElement (0).getBool());
    EXPECT_FALSE (values.getElement (1).getBool());
    EXPECT_TRUE (values.getElement (2).isVoid());
    EXPECT_EQ (values.getArrayRef().getCount(), 3);
}

TEST (JSONReader, Strings)
{
    const Variant values = parsedValue ("[\"a\\\\b\", \"q\\\"q\", \"\\\\\\\"\", \"\", \"line\nbreak\", \"\xC3\xA9t\xC3\xA9\"]");
    EXPECT_EQ (values.getElement (0).getString().toStdString(), "a\\b");
    EXPECT_EQ (values.getElement (1).getString().toStdString(), "q\"q");
    EXPECT_EQ (values.getElement (2).getString().toStdString(), "\\\"");
    // The empty string "" reads back as a non-null, empty String.
    EXPECT_FALSE (values.getElement (3).getStringRef().isNull());
    EXPECT_EQ (values.getElement (3).getString().toStdString(), "");
    EXPECT_EQ (values.getElement (4).getString().toStdString(), "line\nbreak");
    EXPECT_EQ (values.getElement (5).getString().toStdString(), "\xC3\xA9t\xC3\xA9");

    // A member name knows no escapes: it ends at the escaped quote, and what follows up to
    // the colon is passed over.
    const Variant object = parsedValue ("{\"a\\\"b\" : 1}");
    // Example: the name text a\"b yields a\; the backslash is kept, the quote ends the name, and b
    // with the closing quote is skipped up to the colon.
    EXPECT_EQ (Variant::memberAt (object.getObjectRef(), 0).getName().toStdString(), "a\\");
    EXPECT_EQ (object.getMember ("a\\").getInt(), 1);
}

// Strict writers (ours among them) escape control characters; older files hold them raw.
TEST (JSONReader, EveryStandardEscapeAndRawControlCharacters)
{
    const struct { std::string text; std::string content; } cases[] = {
        { R"(\" \\ \/)", "\" \\ /" },
        { R"(\b\f\n\r\t)", "\b\f\n\r\t" },
        { R"(\u0001\u001f\u001F\u007f)", "\x01\x1f\x1f\x7f" },
        { R"(\u00e9\u20AC)", "\xC3\xA9\xE2\x82\xAC" },
        { R"(\ud83c\udfb8)", "\xF0\x9F\x8E\xB8" },
        { R"(a\\u0041)", "a\\u0041" },
        { "raw\x01\t\n\x1f\x7f", "raw\x01\t\n\x1f\x7f" },
    };

    for (const auto& c : cases)
    {
        const Variant value = parsedValue ("[ \"" + c.text + "\" ]");
        EXPECT_EQ (value.getElement (0).getString().toStdString(), c.content) << c.text;
    }
}

TEST (JSONReader, CharactersCutShortByTheEndOfTheTextEndTheScan)
{
    // A lead byte with too few bytes after it is not read past the end. The scan stops, and the
    // message is the one its state gives at end of input: inside a value string, inside a member
    // name, or before the colon.
    const struct { std::string text; std::string message; } cases[] = {
        { "[\"\xE2\x82", "Expected end of string character '\"'." },
        { "{\"\xE2\x82", "Expected terminating \" char." },
        { "{\"a\" \xE2\x82", "Expected ':' char." },
    };

    for (const auto& c : cases)
    {
        Variant target;
        EXPECT_EQ (parsed (c.text, target).message.toStdString(), c.message) << c.text;
    }
}

TEST (JSONReader, ACharacterCutShortEndsBeforeTheQuoteAfterIt)
{
    Variant target;
    // Here the cut-short sequences are followed by a quote, which still closes the string, so the
    // partial bytes are kept as the content.
    ASSERT_TRUE (parsed ("{\"a\xC3\" : [\"\xE2\x82\", \"\xF0\"]}", target).success);
    EXPECT_EQ (Variant::memberAt (target.getObjectRef(), 0).getName().toStdString(), "a\xC3");
    const Variant& list = Variant::memberValueAt (target.getObjectRef(), 0);
    EXPECT_EQ (list.getElement (0).getString().toStdString(), "\xE2\x82");
    EXPECT_EQ (list.getElement (1).getString().toStdString(), "\xF0");
}

TEST (JSONReader, RepeatedNamesInLargeObjectsKeepTheFirstPositionAndTheLastValue)
{
    // With 100 members over 40 names, m0 is last written at i = 80 and m39 at i = 79. m3 is
    // finally replaced by an object, and positions 0 to 39 follow each name's first appearance.
    std::string text = "{";
    for (int i = 0; i < 100; ++i)
        text += "\"m" + std::to_string (i % 40) + "\" : " + std::to_string (i) + ",";
    text += "\"m3\" : { \"x\" : [ 1, 2 ] } }";

    Variant target;
    ASSERT_TRUE (parsed (text, target).success);
    ASSERT_EQ (target.getObjectRef().getCount(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (Variant::memberAt (target.getObjectRef(), i).getName().toStdString(), "m" + std::to_string (i));

    EXPECT_EQ (target.getMember ("m0").getInt(), 80);
    EXPECT_EQ (target.getMember ("m39").getInt(), 79);
    EXPECT_EQ (target.getMember ("m3").getMember ("x").getElement (1).getInt(), 2);
}

TEST (JSONReader, TargetAfterFailure)
{
    // A refused root leaves the target as it was.
    Variant untouched (5);
    EXPECT_FALSE (parsed ("x", untouched).success);
    EXPECT_EQ (untouched.getInt(), 5);

    Variant partial;
    // A failure in a nested container keeps the members and elements finished before it and drops
    // the container being read, so "b" is absent and the outer list holds only 1.
    EXPECT_FALSE (parsed ("{\"a\":1,\"b\":[1,x]}", partial).success);
    EXPECT_EQ (partial.getMember ("a").getInt(), 1);
    EXPECT_FALSE (Variant::hasMember (partial.getObjectRef(), "b"));

    Variant partialList;
    EXPECT_FALSE (parsed ("[1,[2,[3,x]]]", partialList).success);
    EXPECT_EQ (partialList.getArrayRef().getCount(), 1);
    EXPECT_EQ (partialList.getElement (0).getInt(), 1);

    Variant ownFailure;
    // A failure in the root object's own member list leaves the target void.
    EXPECT_FALSE (parsed ("{\"a\":1,,}", ownFailure).success);
    EXPECT_TRUE (ownFailure.isVoid());
}

TEST (JSONReader, AnObjectTargetKeepsItsStorage)
{
    // The object storage starts with capacity 40; reading an object replaces the old member but
    // keeps that capacity.
    Variant target (Array<NamedVariant> (40));
    Variant::setMember (target.getObjectRef(), "old", 1);

    ASSERT_TRUE (parsed ("{\"new\":2}", target).success);
    EXPECT_EQ (target.getObjectRef().getCapacity(), 40);
    EXPECT_EQ (target.getObjectRef().getCount(), 1);
    EXPECT_EQ (target.getMember ("new").getInt(), 2);
}

TEST (JSONReader, ReadsWhatTheWriterWrote)
{
    // This is the writer's exact output for a small tree, with "[  ]", six-decimal doubles,
    // exponent form and null, so the reader accepts the writer's format.
    const Variant value = parsedValue (R"({ "Name" : "Default", "P" : [  ], "x" : 0.500000, "z" : 0, "b" : 1.000000e+06, "v" : null })");
    EXPECT_EQ (value.getMember ("Name").getString().toStdString(), "Default");
    EXPECT_EQ (value.getMember ("P").getArrayRef().getCount(), 0);
    EXPECT_EQ (value.getMember ("x").getDouble(), 0.5);
    // A zero written without decimals reads back as Int.
    EXPECT_TRUE (value.getMember ("z").isInt());
    EXPECT_EQ (value.getMember ("b").getDouble(), 1e6);
    EXPECT_TRUE (Variant::hasMember (value.getObjectRef(), "v"));
    // null reads back as a present member holding void.
    EXPECT_TRUE (value.getMember ("v").isVoid());
}

// Without a limit, deep nesting in a bank file or host state overflowed the stack.
TEST (JSONReader, NestingDeeperThanTheLimitIsRefused)
{
    const std::string message = "Nesting deeper than 512 levels is not supported.";

    // Exactly 512 levels parse, and arrays and objects count alike: one array, 510 objects and the
    // innermost [] make 512.
    for (const std::string& text : { nested ("[", "", "]", 512), nested ("{\"a\":", "1", "}", 512),
                                     "[" + nested ("{\"a\":", "[]", "}", 510) + "]" })
    {
        Variant target;
        EXPECT_TRUE (parsed (text, target).success);
    }

    for (const std::string& text : { nested ("[", "", "]", 513), nested ("{\"a\":", "1", "}", 513),
                                     "[" + nested ("{\"a\":", "[]", "}", 511) + "]", std::string (100000, '[') })
    {
        Variant target;
        const Result result = parsed (text, target);
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.message.toStdString(), message);
    }
}

// Reading a text held by the target itself: the target's old payload, the text included, is
// released as soon as the root is read, while the reader still walks the text.
TEST (JSONReader, TextHeldByTheTargetItself)
{
    Variant target ("{\"a\":[1,2]}");
    // The input is a reference to the target's own String payload, the same text the parse
    // replaces.
    ASSERT_TRUE (JSON::parse (target.getStringRef(), target).success);
    EXPECT_EQ (target.getMember ("a").getElement (1).getInt(), 2);
}
