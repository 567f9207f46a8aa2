#pragma once

#include "foundation/data/JSONOutput.h"
#include "foundation/data/Result.h"
#include "foundation/data/Variant.h"
#include "foundation/text/String.h"

/**
    The JSON text of bank files and the saved plug-in state, written from and read into
    Variant trees.

    The writer puts everything on one line: "{ ", members as "name" : value separated by ", ",
    then " }"; arrays likewise with square brackets; empty containers as "{  }" and "[  ]".
    Doubles print with "%f" (six decimals), exactly zero as 0 and very large or small
    magnitudes in the "%e" form; values that are not finite become null, so every saved text
    reads back. Strings escape the backslash, the double quote and the control characters
    (\n, \t, \u001f...), so that strict parsers read the text too; other bytes are written as
    they are. Member names are written as they are.

    The reader takes what the writer produces and every escape of standard JSON except the
    zero character and unpaired surrogates, which no String holds. For the sake of older files
    it takes a little more: raw control characters inside strings, trailing commas, text after
    the root, numbers as a string stream reads them (+1, 007), and blank text, which gives a
    void Variant. The root must be an Object or an Array, and nesting deeper than
    maximumNestingDepth is refused.

        Variant state;
        if (JSON::parse (text, state).success)
            keepCopy (JSON::write (state));
*/
class JSON
{
public:
    JSON() = delete;

    /**
        Implemented by objects that are saved as JSON: they turn themselves into a Variant tree
        and rebuild themselves from one. Objects that may grow large also write themselves to
        a JSONOutput as they go, so that their text needs no tree (and they build the tree
        through a JSONTreeOutput, to have one form for both).
    */
    class Convertible
    {
    public:
        /** Adds the object's members to target, which the caller has made an empty Object. */
        virtual void toJSON (Variant& target) const = 0;

        /** Writes the object as one Object to output; by default the tree toJSON makes. */
        virtual void writeJSON (JSONOutput& output) const;

        /** Rebuilds the object from source: Result::ok, or a failure with its error text. */
        virtual Result fromJSON (const Variant& source) = 0;

        virtual ~Convertible() = default;
    };

    //==============================================================================
    /** The one-line text of value, for any tag and any depth. */
    static String write (const Variant& value);

    /** The one-line text of an object, written as it goes (see Convertible::writeJSON). */
    static String write (const Convertible& source);

    /** The text between a string's quotes: a backslash before each backslash and double
        quote, \b \f \n \r \t for those control characters and \u00XX for the others. */
    static String escape (const String& text);

    /** The text of an Object Variant and of an Array Variant. */
    static String writeObject (const Variant& object);
    static String writeArray (const Variant& array);

    //==============================================================================
    /** Reads text into target. On failure the Result carries one of the reader's messages and
        target may hold a partial tree: use it only after success. The text is taken by value:
        it may be a String inside target, which the reading replaces. */
    static Result parse (String text, Variant& target);

    /** Where the reader stands in the text, and how many Objects and Arrays enclose it. */
    struct ReadPosition
    {
        const char* next;
        int depth;
    };

    /** The steps of the reader, each writing into target. parseObject and parseArray start
        after their opening bracket, parseString after the opening quote, parseNumber on the
        number's first character and parseValue anywhere before a value. */
    static Result parseObject (ReadPosition& position, Variant& target);
    static Result parseArray (ReadPosition& position, Variant& target);
    static Result parseValue (ReadPosition& position, Variant& target);
    static Result parseString (ReadPosition& position, Variant& target);
    static Result parseNumber (ReadPosition& position, Variant& target);

    /** Undoes the escapes of a string's content; a backslash that starts no valid escape is
        kept as it is. */
    static String unescape (const String& content);

    /** Objects and Arrays nested deeper than this are refused, so that hostile text cannot
        exhaust the stack. */
    static constexpr int maximumNestingDepth = 512;
};
