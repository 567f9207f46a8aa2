/*
 * Checks the String case tables code point by code point against a reference file of Unicode
 * upper/lower pairs, then checks text and array case conversion and case-insensitive comparison
 * and equality. expectedPairs reads the reference pairs and keeps those whose upper-case letter
 * lies in coveredBlocks. It drops those in uppersLeftUnmapped and substitutes keptOlderPairs. The
 * main test inverts that map, adds the one-way entries and compares every value up to 0xFFFF with
 * toLowerCodePoint and toUpperCodePoint. Later tests check that byte-size changes keep the
 * code-point count and that null and empty inputs behave differently.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
    // An inclusive range of code points; holds checks both ends, so a single code point is written
    // with first equal to last.
    struct CodePointRange
    {
        int32_t first, last;

        bool holds (int32_t c) const noexcept    { return c >= first && c <= last; }
    };

    /** The scripts the tables cover, by the blocks of their upper-case letters. */
    constexpr CodePointRange coveredBlocks[] = {
        { 0x0000, 0x024F },  // Latin up to Latin Extended-B
        { 0x0370, 0x03FF },  // Greek and Coptic
        { 0x0400, 0x04FF },  // Cyrillic
        { 0x0530, 0x058F },  // Armenian
        { 0x10A0, 0x10FF },  // Georgian
        { 0x1E00, 0x1EFF },  // Latin Extended Additional
        { 0x1F00, 0x1FFF },  // Greek Extended
        { 0x2460, 0x24FF },  // circled Latin letters
        { 0xFF00, 0xFFEF },  // fullwidth Latin letters
    };

    /** Upper-case letters of those blocks that today's Unicode pairs but the tables leave
        without a lower case: letters added later (Latin Extended-B from U+0218, archaic Greek,
        Cyrillic additions, Georgian U+10C7 and U+10CD), U+0189 and U+01A6, the Greek capitals
        with tonos of Greek Extended and the Greek capitals with prosgegrammeni. */
    constexpr CodePointRange uppersLeftUnmapped[] = {
        { 0x0189, 0x0189 }, { 0x01A6, 0x01A6 }, { 0x01F6, 0x01F8 }, { 0x0218, 0x024F },
        { 0x0370, 0x037F }, { 0x03CF, 0x03CF }, { 0x03D8, 0x03E1 }, { 0x03F7, 0x03FF },
        { 0x0400, 0x0400 }, { 0x040D, 0x040D }, { 0x048A, 0x048F }, { 0x04C0, 0x04C0 },
        { 0x04C5, 0x04C5 }, { 0x04C9, 0x04C9 }, { 0x04CD, 0x04CD }, { 0x04EC, 0x04EC },
        { 0x04F6, 0x04F6 }, { 0x04FA, 0x04FF }, { 0x10C7, 0x10C7 }, { 0x10CD, 0x10CD },
        { 0x1EFA, 0x1EFF }, { 0x1FBA, 0x1FBC }, { 0x1FC8, 0x1FCC }, { 0x1FDA, 0x1FDB },
        { 0x1FEA, 0x1FEC }, { 0x1FF8, 0x1FFC },
    };

    /** Pairs the tables keep from older Unicode, where today's differs: U+018E lower-cases to
        U+0258 (today U+01DD), and the Georgian capitals pair with the Mkhedruli letters (today
        with Nuskhuri, and Mkhedruli with Mtavruli). */
    std::map<int32_t, int32_t> keptOlderPairs()
    {
        std::map<int32_t, int32_t> pairs { { 0x018E, 0x0258 } };

        // Indices 0 through 0x25 pair the 38 capitals U+10A0..U+10C5 with U+10D0..U+10F5.
        for (int32_t i = 0; i <= 0x25; ++i)
            pairs[0x10A0 + i] = 0x10D0 + i;

        return pairs;
    }

    // A linear scan over a fixed-size array of ranges. The template size lets it take either table
    // without a separate count.
    template <size_t size>
    bool isIn (const CodePointRange (&ranges)[size], int32_t c)
    {
        for (const auto& range : ranges)
            if (range.holds (c))
                return true;

        return false;
    }

    /** The expected two-way pairs, upper to lower: the generated Unicode pairs of the covered
        blocks, less the ones left out, with the older pairs in place of today's. */
    std::map<int32_t, int32_t> expectedPairs()
    {
        std::ifstream file (VELTO_TEST_DATA_DIR "/text/unicode-case-pairs.txt");
        // This is EXPECT rather than ASSERT, so a missing file leaves only the kept pairs, and the
        // 665 size check in the caller then fails.
        EXPECT_TRUE (file.good());

        const auto kept = keptOlderPairs();
        std::map<int32_t, int32_t> pairs;
        std::string line;

        while (std::getline (file, line))
        {
            // Blank lines and lines starting with '#' are comments in the data file.
            if (line.empty() || line[0] == '#')
                continue;

            std::istringstream fields (line);
            int32_t upper = 0, lower = 0;
            // Each data line holds two hexadecimal fields, the upper case first and then the
            // lower.
            fields >> std::hex >> upper >> lower;

            // Kept older uppers are skipped here so the insert below puts the older pair in,
            // because std::map::insert never replaces an existing key.
            if (isIn (coveredBlocks, upper) && ! isIn (uppersLeftUnmapped, upper) && kept.count (upper) == 0)
                pairs[upper] = lower;
        }

        pairs.insert (kept.begin(), kept.end());
        return pairs;
    }
}

TEST (StringCaseMapping, EveryCodePointOfTheBasicPlaneMapsAsTheReferenceSays)
{
    const auto pairs = expectedPairs();
    // The count guards the filters: changing the data file or any range shifts it away from 665.
    ASSERT_EQ (pairs.size(), 665u);

    // The inverse assumes no two uppers share a lower. If two did, the larger upper would win,
    // because the map iterates in ascending order.
    std::map<int32_t, int32_t> toLower (pairs), toUpper;

    for (const auto& [upper, lower] : pairs)
        toUpper[lower] = upper;

    // The one-way entries.
    toUpper[0x0131] = 0x0049;
    toLower[0x0130] = 0x0069;
    // U+01C5, U+01C8 and U+01CB only lower-case; with no toUpper entry they upper-case to
    // themselves.
    toLower[0x01C5] = 0x01C6;
    toLower[0x01C8] = 0x01C9;
    toLower[0x01CB] = 0x01CC;

    int mismatches = 0;

    // The loop stops after 20 mismatches so that a broken table cannot flood the output with
    // thousands of failures.
    for (int32_t c = 0; c <= 0xFFFF && mismatches < 20; ++c)
    {
        const auto lower = toLower.find (c);
        const auto upper = toUpper.find (c);
        // Any value absent from a map is expected to map to itself.
        const int32_t expectedLower = lower != toLower.end() ? lower->second : c;
        const int32_t expectedUpper = upper != toUpper.end() ? upper->second : c;

        if (String::toLowerCodePoint (c) != expectedLower || String::toUpperCodePoint (c) != expectedUpper)
        {
            ++mismatches;
            ADD_FAILURE() << std::hex << "U+" << c << ": lower " << String::toLowerCodePoint (c) << " (expected "
                          << expectedLower << "), upper " << String::toUpperCodePoint (c) << " (expected " << expectedUpper << ")";
        }
    }
}

TEST (StringCaseMapping, ValuesOutsideTheBasicPlaneAreTheirOwnCase)
{
    // Zero, negatives, supplementary-plane values and values past U+10FFFF must all come back
    // unchanged from both mappings.
    for (const int32_t value : { 0, -1, -65, 0x10000, 0x10400, 0x1F600, 0x10FFFF, 0x110000, 0x7FFFFFFF })
    {
        EXPECT_EQ (String::toUpperCodePoint (value), value) << value;
        EXPECT_EQ (String::toLowerCodePoint (value), value) << value;
    }
}

TEST (StringCaseMapping, Texts)
{
    const struct { const char* name; String result; const char* expected; } cases[] = {
        { "ASCII, digits and Latin-1", String ("aZ9\xC3\xA9").toUpperCase(), "AZ9\xC3\x89" },
        { "Greek", String ("\xCE\x91\xCE\x92\xCE\x93").toLowerCase(), "\xCE\xB1\xCE\xB2\xCE\xB3" },
        { "sharp s has no upper case", String ("\xC3\x9F").toUpperCase(), "\xC3\x9F" },
        { "long s has no upper case", String ("\xC5\xBF").toUpperCase(), "\xC5\xBF" },
        { "capital sharp s has no lower case", String ("\xE1\xBA\x9E").toLowerCase(), "\xE1\xBA\x9E" },
        { "dotless i upper-cases to I", String ("\xC4\xB1").toUpperCase(), "I" },
        { "dotless i stays lower", String ("\xC4\xB1").toLowerCase(), "\xC4\xB1" },
        { "dotted capital I lower-cases to i", String ("\xC4\xB0").toLowerCase(), "i" },
        { "y with diaeresis", String ("\xC3\xBF").toUpperCase(), "\xC5\xB8" },
        { "capital Y with diaeresis", String ("\xC5\xB8").toLowerCase(), "\xC3\xBF" },
        { "circled letters", String ("\xE2\x92\xB6").toLowerCase(), "\xE2\x93\x90" },
        { "fullwidth letters", String ("\xEF\xBD\x81").toUpperCase(), "\xEF\xBC\xA1" },
        { "stray continuation byte", String::fromBytes ("a\x80", "a\x80" + 2).toUpperCase(), "A\xC2\x80" },
        { "empty", String ("").toUpperCase(), "" },
    };

    for (const auto& c : cases)
    {
        // Every non-null input, the empty one included, must give a non-null result.
        EXPECT_FALSE (c.result.isNull()) << c.name;
        EXPECT_EQ (bytesOf (c.result), c.expected) << c.name;
    }

    // A null String stays null after case mapping rather than becoming empty.
    EXPECT_TRUE (String().toUpperCase().isNull());
}

TEST (StringCaseMapping, KeepsTheNumberOfCodePointsWhenTheByteCountChanges)
{
    const String text ("\xC4\xB1\xC4\xB1" "ab");   // ıı ab: 6 bytes
    const String upper = text.toUpperCase();

    EXPECT_EQ (bytesOf (upper), "IIAB");
    // length counts code points (4). The byte size falls from 6 to 4 because each two-byte dotless
    // i becomes a one-byte I.
    EXPECT_EQ (upper.length(), 4);
    EXPECT_EQ (text.getSizeInBytes (false), 6);
    EXPECT_EQ (upper.getSizeInBytes (false), 4);
}

TEST (StringCaseMapping, CodePointArrays)
{
    const int32_t source[] = { 'a', 0xE9, 0x0131, 'Z', 0 };

    // The trailing 0x55 is a sentinel. The two-argument form must write up to and including the 0
    // terminator and stop there.
    int32_t target[] = { 0, 0, 0, 0, 0, 0x55 };
    String::upperCaseCodePoints (source, target);
    EXPECT_EQ (std::vector<int32_t> (target, target + 6), (std::vector<int32_t> { 'A', 0xC9, 'I', 'Z', 0, 0x55 }));

    int32_t inPlace[] = { 'A', 0xC9, 0 };
    // On a non-const array the one-argument form changes the array in place.
    String::lowerCaseCodePoints (inPlace);
    EXPECT_EQ (std::vector<int32_t> (inPlace, inPlace + 3), (std::vector<int32_t> { 'a', 0xE9, 0 }));

    // On the const source the one-argument form returns a separate array. U+0131 stays itself when
    // lower-cased but becomes 'I' when upper-cased.
    EXPECT_EQ (takeCodePoints (String::lowerCaseCodePoints (source), 5), (std::vector<int32_t> { 'a', 0xE9, 0x0131, 'z', 0 }));
    EXPECT_EQ (takeCodePoints (String::upperCaseCodePoints (source), 5), (std::vector<int32_t> { 'A', 0xC9, 'I', 'Z', 0 }));
}

TEST (StringCaseMapping, ComparingIgnoringCase)
{
    const struct { const char* a; const char* b; int expected; } cases[] = {
        { "abc", "ABD", -1 },
        { "B", "a", 1 },
        { "_x", "a", -1 },   // 0x5F orders before 0x61 once "A" is lower-cased
        { "\xC4\xB0", "i", 0 },
        { "Abc", "aBC", 0 },
        { "abc", "ab", 1 },
    };

    for (const auto& c : cases)
    {
        // The comparator instance must agree with compareIgnoreCase in every case, giving -1, 0 or
        // 1.
        EXPECT_EQ (String::compareIgnoreCase (String (c.a), String (c.b)), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ (String::CaseInsensitiveComparator::getInstance().compare (String (c.a), String (c.b)), c.expected);
    }

    // Offset 2 starts the first text at "ABC", which then equals "abc" and orders before "abd".
    EXPECT_EQ (String::compareIgnoreCaseFrom (String ("xxABC"), String ("abc"), 2), 0);
    EXPECT_EQ (String::compareIgnoreCaseFrom (String ("xxABC"), String ("abd"), 2), -1);
    // A null String orders before any non-null one, and two nulls compare equal.
    EXPECT_EQ (String::compareIgnoreCase (String(), String ("a")), -1);
    EXPECT_EQ (String::compareIgnoreCase (String ("a"), String()), 1);
    EXPECT_EQ (String::compareIgnoreCase (String(), String()), 0);
}

TEST (StringCaseMapping, EqualityIgnoringCase)
{
    EXPECT_TRUE (String::equalsIgnoreCase (String ("Abc"), String ("aBC")));
    // Case mapping goes one code point to one, so sharp s never matches the two-letter "SS".
    EXPECT_FALSE (String::equalsIgnoreCase (String ("Stra\xC3\x9F" "e"), String ("STRASSE")));
    EXPECT_FALSE (String::equalsIgnoreCase (String ("Abc"), String()));
    EXPECT_FALSE (String::equalsIgnoreCase (String(), String ("Abc")));
    // Unlike comparison, equality treats a null String as unequal even to another null, while two
    // empty Strings are equal.
    EXPECT_FALSE (String::equalsIgnoreCase (String(), String()));
    // U+0130 matches "i" only through its one-way lower-case mapping, because upper-casing would
    // leave U+0130 but turn i into I.
    EXPECT_TRUE (String::equalsIgnoreCase (String ("\xC4\xB0"), String ("i")));
    EXPECT_TRUE (String::equalsIgnoreCase (String (""), String ("")));
    EXPECT_TRUE (String::CaseInsensitiveComparator::getInstance().equals (String ("\xCE\x91"), String ("\xCE\xB1")));
}
