/*
 * Checks that number text written and read by String, Variant, StringBuilder and JSON keeps the
 * classic form with a decimal point while the process runs under a comma-decimal locale. A table
 * lists two ways a host can install that locale: through the environment for the C library, or as
 * a global C++ locale with a comma facet. Each entry is set, confirmed to have taken effect, run
 * through the shared checks, and confirmed again to still be in force. TearDown puts both the C++
 * global locale and the C locale back to classic, and the loop calls it between entries so each
 * one starts from the classic state.
 */
#include "foundation/data/JSON.h"
#include "foundation/text/StringBuilder.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale>
#include <string>

namespace
{
    // Turns a String into std::string for comparison; a null String maps to an empty string
    // without calling toCString on it.
    std::string bytesOf (const String& text)
    {
        return text.isNull() ? std::string() : std::string (text.toCString());
    }

    /** German number punctuation for C++ streams: a decimal comma and a point between thousands. */
    class CommaNumbers : public std::numpunct<char>
    {
    protected:
        char do_decimal_point() const override      { return ','; }
        char do_thousands_sep() const override      { return '.'; }
        // Grouping "\3" puts a separator every three digits, so a stream using this facet would
        // write 1234567 as 1.234.567.
        std::string do_grouping() const override    { return "\3"; }
    };

    /** A host's ways of putting a comma decimal separator into the process, and how to see it. */
    struct HostLocale
    {
        // Label given to SCOPED_TRACE and to failure messages, so each failure names the host way
        // it came from.
        const char* how;
        // Installs the comma locale; the C++ entry ignores the name and builds its own facet.
        std::function<void (const char* name)> set;
        // Reads the setting back through the same interface it was set through, so it shows
        // whether that way took effect.
        std::function<bool()> hasComma;
    };

    const HostLocale hostLocales[] = {
        { "setlocale (LC_ALL, \"\") under LC_ALL",
          [] (const char* name) {
              // The variable exists only long enough for setlocale (LC_ALL, "") to read it, and is
              // then removed so later tests do not inherit it; the locale it selected stays in
              // force.
              setenv ("LC_ALL", name, 1);
              std::setlocale (LC_ALL, "");
              unsetenv ("LC_ALL");
          },
          [] { return std::strcmp (std::localeconv()->decimal_point, ",") == 0; } },
        { "a global C++ locale",
          [] (const char*) { std::locale::global (std::locale (std::locale::classic(), new CommaNumbers)); },
          [] { return std::use_facet<std::numpunct<char>> (std::locale()).decimal_point() == ','; } },
    };

    class HostLocaleTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Both resets are needed because the two table entries change different states: the
            // C++ global locale and the C library's locale.
            std::locale::global (std::locale::classic());
            std::setlocale (LC_ALL, "C");
        }

        // Supplies the name of a comma-decimal C locale; both tests stop early if it was not
        // built.
        CommaLocale comma;
    };

    /** Every way number text is written and read in the system, checked under the current locale. */
    void expectClassicNumbers (const char* how)
    {
        SCOPED_TRACE (how);

        // Printf-style patterns must give a point under any locale; 0.5 with "%f" gives six
        // decimals, "0.500000".
        EXPECT_EQ (bytesOf (String (0.5, "%f")), "0.500000");
        EXPECT_EQ (bytesOf (Variant (0.25).toString()), "0.250000");
        EXPECT_EQ (bytesOf (String (-3.25f, "%+.2f")), "-3.25");
        // At a magnitude as small as 2.5e-7 the expected text is in exponent form with six digits,
        // even though "%.1f" was asked for.
        EXPECT_EQ (bytesOf (String (2.5e-7, "%.1f")), "2.500000e-07");
        // The "'" flag asks for thousands grouping under the locale; the expected text has none.
        EXPECT_EQ (bytesOf (String (int32_t { 1234567 }, "%'i")), "1234567");
        EXPECT_EQ (bytesOf (StringBuilder().append (0.5, "%.2f").toString()), "0.50");

        EXPECT_EQ (String::parseDouble ("1.5"), 1.5);
        EXPECT_EQ (String::parseFloat ("1.5"), 1.5f);
        EXPECT_EQ (String ("2.75").getFloatValue(), 2.75f);
        // Parsing stops at the comma, so "1,5" reads as 1, never as 1.5 under the comma locale.
        EXPECT_EQ (String::parseDouble ("1,5"), 1.0);
        // Integer parsing stops at the point, so a grouped "1.500" reads as 1, not 1500.
        EXPECT_EQ (String::parseInt ("1.500"), 1);
        EXPECT_EQ (String ("1.500").getLongLongValue(), 1);

        Variant state (Variant::Type::Object);
        Variant::setMember (state.getObjectRef(), "gain", 0.5);
        Variant::setMember (state.getObjectRef(), "delay", 1234.125);
        const String text = JSON::write (state);
        // The writer separates tokens with spaces and writes doubles with six decimals; a comma
        // here would split each number into two JSON tokens.
        EXPECT_EQ (bytesOf (text), "{ \"gain\" : 0.500000, \"delay\" : 1234.125000 }");

        Variant read;
        ASSERT_TRUE (JSON::parse (text, read).success);
        EXPECT_EQ (read.getMember ("gain").getDouble(), 0.5);
        EXPECT_EQ (read.getMember ("delay").getDouble(), 1234.125);
        // An exponent token reads as a double, and a plain integer reads as an int.
        ASSERT_TRUE (JSON::parse ("[ 1.5e3, 2 ]", read).success);
        EXPECT_EQ (read.getElement (0).getDouble(), 1500.0);
        EXPECT_EQ (read.getElement (1).getInt(), 2);
    }
}

TEST_F (HostLocaleTest, TheCommaLocaleIsBuiltAndHasACommaSeparator)
{
    // Without this locale the other test's checks would run under the classic locale and prove
    // nothing.
    ASSERT_TRUE (comma.isBuilt());
    ASSERT_NE (std::setlocale (LC_ALL, comma.name()), nullptr);
    EXPECT_STREQ (std::localeconv()->decimal_point, ",");
}

TEST_F (HostLocaleTest, NumberTextIsTheSameUnderAnyHostLocale)
{
    ASSERT_TRUE (comma.isBuilt());

    for (const auto& host : hostLocales)
    {
        host.set (comma.name());
        // If the host way did not take effect, the checks below would pass trivially, so the test
        // stops here.
        ASSERT_TRUE (host.hasComma()) << host.how;

        expectClassicNumbers (host.how);

        // The host's choice stays as it was.
        EXPECT_TRUE (host.hasComma()) << host.how;

        // Resets both locales before the next entry; the framework calls TearDown once more after
        // the test.
        TearDown();
    }
}
