/*
 * Checks that JSON::write and JSON::parse agree. Random trees written, read and written again give
 * the same text, and doubles near the edge of the fixed-point form settle after one more round.
 * Python's json module accepts the writer's output, and string bytes that are not valid UTF-8 come
 * back unchanged. RandomTrees draws every choice from one mt19937 seeded by the caller, so a test
 * sees the same trees on every run.
 */
#include "foundation/data/JSON.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
    /** Random Variant trees of every kind of value, from a fixed seed. */
    class RandomTrees
    {
    public:
        explicit RandomTrees (unsigned seed)
            : random (seed) {}

        Variant tree()
        {
            // The root is always an object or an array, since the reader refuses any other root.
            return random() % 2 == 0 ? object (0) : array (0);
        }

    private:
        Variant value (int depth)
        {
            // Choices 0 to 6 are leaves and 7 and 8 are containers; at maximumDepth only seven
            // choices are drawn, so containers stop nesting there.
            switch (pick (depth < maximumDepth ? 9 : 7))
            {
                case 0:  return Variant();
                case 1:  return pick (2) == 0;
                case 2:  return static_cast<int32_t> (random());
                case 3:  return doubleValue();
                // A String-typed Variant with no text, which the writer prints as null.
                case 4:  return Variant (Variant::Type::String);
                case 5:
                // Two of the seven leaf choices are strings that may hold characters needing
                // escapes.
                case 6:  return String (text (true).c_str());
                case 7:  return object (depth + 1);
                default: return array (depth + 1);
            }
        }

        double doubleValue()
        {
            // Magnitudes on both sides of the "%e" window, and zero of either sign.
            const double magnitudes[] = { 0.0, 1e-9, 1e-6, 0.001, 0.5, 1.0, 123.456, 1e6, 3.5e12, 1e300 };
            // Each magnitude is scaled by a factor from 1.000 to 1.999, so 1e300 gives values near
            // the top of the double range.
            double value = magnitudes[pick (std::size (magnitudes))] * (1.0 + pick (1000) / 1000.0);

            // Just above 1e-6 "%f" prints 0.000001, which reads back as 1e-6 and is then
            // written in the "%e" form: see DoublesJustInsideTheWindow below.
            if (value > 1e-6 && value < 1.5e-6)
                value = 1e-6;

            // The sign is drawn separately, so zero also appears as -0.0, which the writer prints
            // as "0".
            return pick (2) == 0 ? value : -value;
        }

        std::string text (bool escapable)
        {
            std::string pieces[] = { "a", "Z", "0", " ", "/", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB8",
                                     "\\", "\"", "\n", "\t", "\r", "\x01", "\x1f", "\x7f" };
            // Member names draw only from the first eight pieces, none of which needs escaping,
            // since the writer copies names as they are.
            const size_t choices = escapable ? std::size (pieces) : 8;
            std::string result;
            // Zero to seven pieces, so empty strings occur too.
            for (size_t n = pick (8); n > 0; --n)
                result += pieces[pick (choices)];
            return result;
        }

        Variant object (int depth)
        {
            Variant result (Variant::Type::Object);
            for (size_t n = pick (5); n > 0; --n)
                Variant::setMember (result.getObjectRef(), String (("k" + text (false)).c_str()), value (depth));
            return result;
        }

        Variant array (int depth)
        {
            Variant result (Variant::Type::Array);
            for (size_t n = pick (5); n > 0; --n)
                result.getArrayRef().add (value (depth));
            return result;
        }

        // count must be nonzero; the draw is the generator's output modulo count.
        size_t pick (size_t count)   { return random() % count; }

        static constexpr int maximumDepth = 5;
        std::mt19937 random;
    };
}

TEST (JSONRoundTrip, WriteParseWriteIsAFixedPoint)
{
    RandomTrees trees (20260214u);

    for (int i = 0; i < 500; ++i)
    {
        const String written = JSON::write (trees.tree());
        Variant parsed;
        const Result result = JSON::parse (written, parsed);
        ASSERT_TRUE (result.success) << result.message.toStdString() << "\n" << written.toStdString();
        // The second write is compared with the first rather than with the tree. An empty
        // String-typed value reads back void and -0.0 reads back as Int 0, yet both write the same
        // text again.
        ASSERT_EQ (JSON::write (parsed).toStdString(), written.toStdString());
    }
}

// "%f" rounds values just inside the window onto its edges, which then read back as values
// written in the "%e" form. The value survives; the text settles after one more round.
TEST (JSONRoundTrip, DoublesJustInsideTheWindowSettleAfterOneMoreRound)
{
    const auto rewritten = [] (const String& text)
    {
        Variant parsed;
        EXPECT_TRUE (JSON::parse (text, parsed).success);
        return JSON::write (parsed);
    };

    Variant list (Variant::Type::Array);
    list.getArrayRef().add (1.2e-6);
    list.getArrayRef().add (999999.9999999);

    const String first = JSON::write (list);
    // Under "%f", 1.2e-6 prints as 0.000001 and 999999.9999999 rounds to 1000000.000000; read back
    // as 1e-6 and 1e6, they then take the "%e" form.
    EXPECT_EQ (first.toStdString(), "[ 0.000001, 1000000.000000 ]");

    const String second = rewritten (first);
    EXPECT_EQ (second.toStdString(), "[ 1.000000e-06, 1.000000e+06 ]");
    EXPECT_EQ (rewritten (second).toStdString(), second.toStdString());
}

// Python's json module is strict: raw control characters inside strings made it refuse the text.
TEST (JSONRoundTrip, PythonReadsWhatTheWriterWrote)
{
    // A folder named after the process id keeps parallel runs from sharing files.
    const auto folder = std::filesystem::temp_directory_path() / ("velto-json-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder);
    RandomTrees trees (7u);

    for (int i = 0; i < 20; ++i)
    {
        const auto file = folder / ("tree" + std::to_string (i) + ".json");
        // Binary mode writes the bytes exactly as the writer produced them.
        std::ofstream (file, std::ios::binary) << JSON::write (trees.tree()).toStdString();

        const std::string command = "/usr/bin/python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding=\"utf-8\"))' "
                                    + file.string();
        // Exit status 0 means Python loaded the file as UTF-8 JSON; on failure the file's text is
        // printed.
        EXPECT_EQ (std::system (command.c_str()), 0) << std::ifstream (file).rdbuf();
    }

    std::filesystem::remove_all (folder);
}

TEST (JSONRoundTrip, BytesThatAreNotUtf8ReadBackAsTheyWere)
{
    const auto bytes = [] (const std::string& s) { return String::fromBytes (s.data(), s.data() + s.size()); };
    const auto stdBytes = [] (const String& s) { return s.toStdString(); };

    // Each ending stands before a closing quote, before a comma and at the end of its container.
    for (const std::string ending : { "\xE9", "\xFC", "\xF0", "\xE2\x82", "\xF0\x9F\x98" })
    {
        Variant list (Variant::Type::Array);
        list.getArrayRef().add (bytes ("x" + ending));
        // The ending also comes right before an escaped quote and an escaped backslash, so the
        // writer's escapes must follow those bytes without merging with them.
        list.getArrayRef().add (bytes ("y" + ending + "\"" + ending + "\\" + ending));

        Variant tree (Variant::Type::Object);
        Variant::setMember (tree.getObjectRef(), bytes ("a" + ending), bytes ("v" + ending));
        Variant::setMember (tree.getObjectRef(), bytes ("b" + ending), list);
        Variant::setMember (tree.getObjectRef(), bytes ("c" + ending), bytes (ending));

        const String text = JSON::write (tree);
        Variant read;
        const Result result = JSON::parse (text, read);
        ASSERT_TRUE (result.success) << result.message.toStdString() << " in " << stdBytes (text);

        const auto& members = read.getObjectRef();
        ASSERT_EQ (members.getCount(), 3);
        EXPECT_EQ (stdBytes (Variant::memberAt (members, 0).getName()), "a" + ending);
        EXPECT_EQ (stdBytes (Variant::memberValueAt (members, 0).getString()), "v" + ending);
        EXPECT_EQ (stdBytes (Variant::memberAt (members, 1).getName()), "b" + ending);
        EXPECT_EQ (stdBytes (Variant::memberValueAt (members, 1).getElement (0).getString()), "x" + ending);
        EXPECT_EQ (stdBytes (Variant::memberValueAt (members, 1).getElement (1).getString()), "y" + ending + "\"" + ending + "\\" + ending);
        EXPECT_EQ (stdBytes (Variant::memberAt (members, 2).getName()), "c" + ending);
        EXPECT_EQ (stdBytes (Variant::memberValueAt (members, 2).getString()), ending);
        // Rewriting the tree that was read gives the first text again, byte for byte.
        EXPECT_EQ (JSON::write (read), text);
    }
}
