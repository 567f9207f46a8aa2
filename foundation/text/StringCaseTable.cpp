#include "foundation/text/String.h"

#include <algorithm>
#include <array>

namespace
{
    /** A run of case pairs: pair i maps the upper-case letter upperFirst + i * step to the
        lower-case letter lowerFirst + i * step. A step of 1 pairs two blocks of letters at an
        offset; a step of 2 with lowerFirst = upperFirst + 1 is a run of adjacent pairs. */
    struct CaseRun
    {
        char16_t upperFirst;
        char16_t lowerFirst;
        int pairs;
        int step;
    };

    constexpr CaseRun block (char16_t upperFirst, char16_t upperLast, char16_t lowerFirst)
    {
        return { upperFirst, lowerFirst, upperLast - upperFirst + 1, 1 };
    }

    constexpr CaseRun adjacent (char16_t upperFirst, int pairs)
    {
        return { upperFirst, static_cast<char16_t> (upperFirst + 1), pairs, 2 };
    }

    constexpr CaseRun single (char16_t upper, char16_t lower)
    {
        return { upper, lower, 1, 1 };
    }

    // The mapping is fixed: stored names and sort orders depend on it, so it follows neither
    // later Unicode versions nor any locale.
    constexpr CaseRun caseRuns[] =
    {
        // Latin
        block (0x0041, 0x005A, 0x0061), block (0x00C0, 0x00D6, 0x00E0), block (0x00D8, 0x00DE, 0x00F8),
        adjacent (0x0100, 24), adjacent (0x0132, 3), adjacent (0x0139, 8), adjacent (0x014A, 23),
        single (0x0178, 0x00FF), adjacent (0x0179, 3), adjacent (0x0182, 2),
        single (0x0187, 0x0188), single (0x018B, 0x018C), single (0x0191, 0x0192), single (0x0198, 0x0199),
        single (0x01A7, 0x01A8), single (0x01AC, 0x01AD), single (0x01AF, 0x01B0), single (0x01B8, 0x01B9),
        single (0x01BC, 0x01BD), single (0x01F4, 0x01F5),
        single (0x0181, 0x0253), single (0x0186, 0x0254), single (0x018A, 0x0257), single (0x018E, 0x0258),
        single (0x018F, 0x0259), single (0x0190, 0x025B), single (0x0193, 0x0260), single (0x0194, 0x0263),
        single (0x0196, 0x0269), single (0x0197, 0x0268), single (0x019C, 0x026F), single (0x019D, 0x0272),
        single (0x019F, 0x0275), single (0x01A9, 0x0283), single (0x01AE, 0x0288), single (0x01B1, 0x028A),
        single (0x01B2, 0x028B), single (0x01B7, 0x0292),
        adjacent (0x01A0, 3), adjacent (0x01B3, 2),
        single (0x01C4, 0x01C6), single (0x01C7, 0x01C9), single (0x01CA, 0x01CC), single (0x01F1, 0x01F3),
        adjacent (0x01CD, 8), adjacent (0x01DE, 9), adjacent (0x01FA, 15),

        // Greek and Coptic
        single (0x0386, 0x03AC), block (0x0388, 0x038A, 0x03AD), single (0x038C, 0x03CC),
        block (0x038E, 0x038F, 0x03CD), block (0x0391, 0x03A1, 0x03B1), block (0x03A3, 0x03AB, 0x03C3),
        adjacent (0x03E2, 7),

        // Cyrillic
        block (0x0401, 0x040C, 0x0451), block (0x040E, 0x040F, 0x045E), block (0x0410, 0x042F, 0x0430),
        adjacent (0x0460, 17), adjacent (0x0490, 24), adjacent (0x04C1, 2),
        single (0x04C7, 0x04C8), single (0x04CB, 0x04CC), single (0x04F8, 0x04F9),
        adjacent (0x04D0, 14), adjacent (0x04EE, 4),

        // Armenian and Georgian
        block (0x0531, 0x0556, 0x0561), block (0x10A0, 0x10C5, 0x10D0),

        // Latin Extended Additional
        adjacent (0x1E00, 75), adjacent (0x1EA0, 45),

        // Greek Extended
        block (0x1F08, 0x1F0F, 0x1F00), block (0x1F18, 0x1F1D, 0x1F10), block (0x1F28, 0x1F2F, 0x1F20),
        block (0x1F38, 0x1F3F, 0x1F30), block (0x1F48, 0x1F4D, 0x1F40),
        single (0x1F59, 0x1F51), single (0x1F5B, 0x1F53), single (0x1F5D, 0x1F55), single (0x1F5F, 0x1F57),
        block (0x1F68, 0x1F6F, 0x1F60), block (0x1F88, 0x1F8F, 0x1F80), block (0x1F98, 0x1F9F, 0x1F90),
        block (0x1FA8, 0x1FAF, 0x1FA0), block (0x1FB8, 0x1FB9, 0x1FB0), block (0x1FD8, 0x1FD9, 0x1FD0),
        block (0x1FE8, 0x1FE9, 0x1FE0),

        // Circled and fullwidth Latin letters
        block (0x24B6, 0x24CF, 0x24D0), block (0xFF21, 0xFF3A, 0xFF41),
    };

    struct CaseEntry
    {
        char16_t from;
        char16_t to;
    };

    /** Letters that map one way only: the dotless i upper-cases to I and the dotted capital I
        lower-cases to i, while I and i keep their own pair; the title-case digraphs lower-case
        to their lower-case digraphs and have no upper-case form of their own. */
    constexpr CaseEntry upperOnly[] = { { 0x0131, 0x0049 } };
    constexpr CaseEntry lowerOnly[] = { { 0x0130, 0x0069 }, { 0x01C5, 0x01C6 }, { 0x01C8, 0x01C9 }, { 0x01CB, 0x01CC } };

    constexpr int countPairs()
    {
        int count = 0;

        for (const auto& run : caseRuns)
            count += run.pairs;

        return count;
    }

    constexpr int pairCount = countPairs();
    static_assert (pairCount == 665, "the case pairs are complete at 665");

    /** One direction of the mapping as entries sorted by the letter they map. */
    template <size_t extraCount>
    constexpr auto makeTable (bool toLower, const CaseEntry (&extra)[extraCount])
    {
        std::array<CaseEntry, pairCount + extraCount> table {};
        size_t next = 0;

        for (const auto& run : caseRuns)
        {
            for (int i = 0; i < run.pairs; ++i)
            {
                const auto upper = static_cast<char16_t> (run.upperFirst + i * run.step);
                const auto lower = static_cast<char16_t> (run.lowerFirst + i * run.step);
                table[next++] = toLower ? CaseEntry { upper, lower } : CaseEntry { lower, upper };
            }
        }

        for (const auto& entry : extra)
            table[next++] = entry;

        std::sort (table.begin(), table.end(), [] (CaseEntry a, CaseEntry b) { return a.from < b.from; });
        return table;
    }

    constexpr auto lowerTable = makeTable (true, lowerOnly);
    constexpr auto upperTable = makeTable (false, upperOnly);

    template <size_t size>
    constexpr bool mapsEachLetterOnce (const std::array<CaseEntry, size>& table)
    {
        return std::adjacent_find (table.begin(), table.end(),
                                   [] (CaseEntry a, CaseEntry b) { return a.from == b.from; }) == table.end();
    }

    static_assert (mapsEachLetterOnce (lowerTable) && mapsEachLetterOnce (upperTable));

    template <size_t size>
    int32_t lookUp (const std::array<CaseEntry, size>& table, int32_t codePoint) noexcept
    {
        if (codePoint < 0 || codePoint > 0xFFFF)
            return codePoint;

        const auto letter = static_cast<char16_t> (codePoint);
        const auto* entry = std::lower_bound (table.begin(), table.end(), letter,
                                              [] (CaseEntry e, char16_t value) { return e.from < value; });

        return entry != table.end() && entry->from == letter ? entry->to : codePoint;
    }
}

int32_t String::toUpperCodePoint (int32_t codePoint) noexcept
{
    if (codePoint < 0x80)
        return codePoint >= 'a' && codePoint <= 'z' ? codePoint - ('a' - 'A') : codePoint;

    return lookUp (upperTable, codePoint);
}

int32_t String::toLowerCodePoint (int32_t codePoint) noexcept
{
    if (codePoint < 0x80)
        return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + ('a' - 'A') : codePoint;

    return lookUp (lowerTable, codePoint);
}
