#pragma once

#include "foundation/text/String.h"

#include <memory>
#include <string>
#include <vector>

/** The bytes of a text as a std::string, for readable comparisons (empty for a null String). */
std::string bytesOf (const String& text);

/** A heap copy of bytes plus terminator in a block of exactly that size, so that the address
    sanitizer reports any read past the terminator. */
std::unique_ptr<char[]> exactHeapText (const std::string& bytes);

/** The first count values of a code-point array; frees the array. */
std::vector<int32_t> takeCodePoints (int32_t* codePoints, size_t count);
