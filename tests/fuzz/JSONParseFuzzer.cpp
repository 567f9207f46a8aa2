#include "foundation/data/JSON.h"

#include <cstdint>
#include <cstdlib>
#include <locale>
#include <string>

// Bank files and host states come from anywhere: the reader gets arbitrary text and must answer
// with a Result, never crash, overflow the stack or trip a sanitizer. What it accepts, the
// writer must write as text that reads back, and a second round must give the same text.
// The fuzzer runs under a host's C++ locale with a decimal comma, which must change nothing.

namespace
{
    class CommaNumbers : public std::numpunct<char>
    {
    protected:
        char do_decimal_point() const override      { return ','; }
        char do_thousands_sep() const override      { return '.'; }
        std::string do_grouping() const override    { return "\3"; }
    };

    String written (const Variant& tree)
    {
        const String text = JSON::write (tree);
        Variant again;

        if (! JSON::parse (text, again).success)
            std::abort();

        return JSON::write (again);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::locale::global (std::locale (std::locale::classic(), new CommaNumbers));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    Variant tree;

    if (! JSON::parse (String::fromBytes (bytes, bytes + size), tree).success || tree.isVoid())
        return 0;

    // The first round may move a double from the "%f" form onto the "%e" form; then it is stable.
    const String once = written (tree);
    Variant reread;

    if (! JSON::parse (once, reread).success || written (reread) != once)
        std::abort();

    return 0;
}
