#include "foundation/data/JSON.h"

#include <cstdint>
#include <cstdlib>

// Bank files and host states come from anywhere: the reader gets arbitrary text and must answer
// with a Result, never crash, overflow the stack or trip a sanitizer. What it accepts, the
// writer must write as text that reads back, and a second round must give the same text.

namespace
{
    String written (const Variant& tree)
    {
        const String text = JSON::write (tree);
        Variant again;

        if (! JSON::parse (text, again).success)
            std::abort();

        return JSON::write (again);
    }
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
