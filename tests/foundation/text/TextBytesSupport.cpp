/*
 * Helpers shared by the text tests: readable byte copies of a String, an exactly sized heap copy
 * of bytes plus terminator, and a converter that copies a code-point array and then frees it.
 */
#include "foundation/text/TextBytesSupport.h"

#include <cstdlib>
#include <cstring>

std::string bytesOf (const String& text)
{
    return text.isNull() ? std::string() : std::string (text.toCString());
}

std::unique_ptr<char[]> exactHeapText (const std::string& bytes)
{
    auto copy = std::make_unique<char[]> (bytes.size() + 1);
    std::memcpy (copy.get(), bytes.c_str(), bytes.size() + 1);
    return copy;
}

std::vector<int32_t> takeCodePoints (int32_t* codePoints, size_t count)
{
    std::vector<int32_t> values (codePoints, codePoints + count);
    // The array is released with std::free, so it must come from malloc-family allocation.
    std::free (codePoints);
    return values;
}
