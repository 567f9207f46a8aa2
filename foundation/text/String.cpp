/*
 * Implements String as a holder of one reference to a Utf8Buffer plus a cached code point count.
 * Each constructor first produces malloc bytes, copied as they are or decoded and encoded again.
 * adoptingBytes then wraps those bytes in a new buffer, takes the one reference the String owns,
 * and counts the code points once. Copies share the buffer through takeReference and
 * dropReference. Concatenation, comparison and hashing read the bytes directly.
 */
#include "foundation/text/String.h"

#include "containers/StandardAllocator.h"

#include "containers/DefaultHashGenerator.h"
#include "foundation/text/LoadOrder.h"
#include "foundation/text/OwnedBlock.h"

#include <cstdlib>
#include <cstring>
#include <utility>

const String String::nullString VELTO_BUILT_AT_LOAD (LoadOrder::nullString);
const String String::emptyString VELTO_BUILT_AT_LOAD (LoadOrder::emptyString) ("");

namespace
{
    bool isAscii (const char* text) noexcept
    {
        for (; *text != 0; ++text)
            if (static_cast<unsigned char> (*text) >= 0x80)
                return false;

        return true;
    }

    char* copyBytes (const char* first, size_t byteCount)
    {
        // The terminator is written explicitly, so the copy is NUL-terminated even when first has
        // no terminator at first + byteCount.
        auto* bytes = static_cast<char*> (StandardAllocator::allocateZeroed (1, byteCount + 1));
        std::memcpy (bytes, first, byteCount);
        bytes[byteCount] = 0;
        return bytes;
    }

    /** The text decoded and encoded again; ASCII comes out as it is, so it is copied directly. */
    char* reencode (const char* text)
    {
        // Only text with a byte of 0x80 or more goes through decoding, so the stored bytes follow
        // what encodeUTF8 produces.
        if (isAscii (text))
            return copyBytes (text, std::strlen (text));

        // OwnedBlock frees the decoded array even when encodeUTF8 throws.
        const OwnedBlock<int32_t> codePoints (String::decodeUTF8 (text));
        return String::encodeUTF8 (codePoints.get());
    }

    int sign (int value) noexcept
    {
        // Turns any strcmp result into -1, 0 or 1; a result of 7 gives 1.
        return (value > 0) - (value < 0);
    }
}

//==============================================================================
String String::adopting (Utf8Buffer* newBuffer) noexcept
{
    // Takes no reference: the caller must already hold the one this String will drop. The code
    // point count is cached here.
    String result;
    result.buffer = newBuffer;
    result.numCodePoints = Utf8Buffer::countCodePoints (newBuffer->data);
    return result;
}

String String::adoptingBytes (char* bytes)
{
    // Owns the bytes until the new Utf8Buffer holds them, so they are freed if new throws;
    // release() then hands them over without a double free.
    OwnedBlock<char> owned (bytes);
    auto* newBuffer = new Utf8Buffer (bytes);
    owned.release();
    newBuffer->takeReference();
    return adopting (newBuffer);
}

void String::setBuffer (Utf8Buffer* newBuffer) noexcept
{
    // Takes the new reference before dropping the old, so setting the buffer this String already
    // holds never lets its count fall to zero in between.
    if (newBuffer != nullptr)
        newBuffer->takeReference();

    if (buffer != nullptr)
        buffer->dropReference();

    buffer = newBuffer;
    numCodePoints = newBuffer != nullptr ? Utf8Buffer::countCodePoints (newBuffer->data) : 0;
}

//==============================================================================
String::String (const char* text)
{
    if (text != nullptr)
        *this = adoptingBytes (reencode (text));
}

String::String (const char* text, int64_t start)
    : String (text, start, Utf8Buffer::countCodePoints (text))
{
}

String::String (const char* text, int64_t start, int64_t end)
{
    if (text == nullptr)
        return;

    // The decoded array has count entries plus a terminator, so writing a 0 at index end, which is
    // at most count, stays inside it.
    const OwnedBlock<int32_t> codePoints (decodeUTF8 (text));
    const int64_t count = Utf8Buffer::countCodePoints (text);

    // Indices outside the text are kept inside it, so nothing beyond the array is read.
    end = end < 0 ? 0 : (end < count ? end : count);
    // With "héllo", start 1 and end 3, codePoints[3] becomes 0 and encoding from index 1 gives
    // "él". A start of 5 with end 3 is lowered to 3, which gives an empty String rather than a
    // null one.
    start = start < 0 ? 0 : (start < end ? start : end);
    codePoints.get()[end] = 0;

    *this = adoptingBytes (encodeUTF8 (codePoints.get() + start));
}

String::String (const std::string& text) : String (text.c_str())
{
}

String::String (const Utf8Buffer& bytes)
{
    if (bytes.data != nullptr)
        *this = adoptingBytes (copyBytes (bytes.data, std::strlen (bytes.data)));
}

String::String (Utf8Buffer* sharedBuffer) noexcept
{
    setBuffer (sharedBuffer);
}

String::String (const char16_t* utf16)
{
    // decodeUTF16 gives a buffer with no references; setBuffer takes the one this String owns.
    if (utf16 != nullptr)
        setBuffer (decodeUTF16 (utf16, 0));
}

String::String (const int32_t* codePoints)
{
    if (codePoints != nullptr)
        *this = adoptingBytes (encodeUTF8 (codePoints));
}

String::String (char character) : String (static_cast<int32_t> (static_cast<unsigned char> (character)))
{
}

String::String (int32_t codePoint)
{
    char* bytes = encodeCodePoint (codePoint, true);

    // encodeCodePoint gives null above 0x10FFFF, so such a value is stored as U+FFFD.
    if (bytes == nullptr)
        bytes = encodeCodePoint (0xFFFD, true);

    *this = adoptingBytes (bytes);
}

String String::fromBytes (const char* first, const char* end)
{
    if (first == nullptr)
        return {};

    // An end at or before first gives an empty String; a null first gives a null String.
    return adoptingBytes (copyBytes (first, end > first ? static_cast<size_t> (end - first) : 0));
}

//==============================================================================
String::String (const String& other) noexcept
    : buffer (other.buffer), numCodePoints (other.numCodePoints)
{
    if (buffer != nullptr)
        buffer->takeReference();
}

String::String (String&& other) noexcept
    : buffer (std::exchange (other.buffer, nullptr)),
      numCodePoints (std::exchange (other.numCodePoints, 0))
{
}

String::~String()
{
    if (buffer != nullptr)
        buffer->dropReference();
}

String& String::operator= (const String& other) noexcept
{
    if (this == &other)
        return *this;

    // When both already share a buffer, only the count is copied and no reference changes.
    // Otherwise the new reference is taken before the old is dropped.
    if (buffer != other.buffer)
    {
        if (other.buffer != nullptr)
            other.buffer->takeReference();

        if (buffer != nullptr)
            buffer->dropReference();

        buffer = other.buffer;
    }

    numCodePoints = other.numCodePoints;
    return *this;
}

String& String::operator= (String&& other) noexcept
{
    // The old buffer ends up in taken, whose destructor drops it. Moving a String into itself puts
    // its buffer back through the swap.
    String taken (std::move (other));
    swapWith (taken);
    return *this;
}

String& String::operator= (const char* text)
{
    // Assigning a String its own bytes leaves it as it is instead of building a new buffer from
    // them.
    if (! holdsBytesAt (text))
        *this = String (text);

    return *this;
}

String& String::operator= (const Utf8Buffer& bytes)
{
    if (! holdsBytesAt (bytes.data))
        *this = String (bytes);

    return *this;
}

String& String::operator= (const std::string& text)
{
    return *this = String (text);
}

void String::swapWith (String& other) noexcept
{
    std::swap (buffer, other.buffer);
    std::swap (numCodePoints, other.numCodePoints);
}

//==============================================================================
int64_t String::countCodePoints() const noexcept
{
    return Utf8Buffer::countCodePoints (toCString());
}

int64_t String::getSizeInBytes (bool includeTerminator) const noexcept
{
    return buffer != nullptr ? buffer->sizeInBytes (includeTerminator) : 0;
}

int32_t String::getCharAt (int64_t index) const noexcept
{
    return buffer != nullptr ? buffer->getCharAt (index) : 0;
}

std::string String::toStdString() const
{
    return buffer != nullptr ? std::string (buffer->data) : std::string();
}

char* String::duplicateText() const
{
    return buffer != nullptr ? copyBytes (buffer->data, std::strlen (buffer->data)) : nullptr;
}

//==============================================================================
String String::concatenate (const String& left, const String& right)
{
    // A null right has numCodePoints 0 too, so both null and empty right operands return left,
    // sharing its buffer.
    if (right.numCodePoints <= 0)
        return left;

    if (left.isNull())
        return right;

    const auto leftBytes = std::strlen (left.buffer->data);
    const auto rightBytes = std::strlen (right.buffer->data);

    auto* bytes = static_cast<char*> (StandardAllocator::allocateZeroed (1, leftBytes + rightBytes + 1));
    std::memcpy (bytes, left.buffer->data, leftBytes);
    // Copies right's terminator along with its bytes. For example, "ab" and "c" give 2 + 1 + 1
    // bytes.
    std::memcpy (bytes + leftBytes, right.buffer->data, rightBytes + 1);
    return adoptingBytes (bytes);
}

String String::plusNumber (const String& text, int32_t number)
{
    return concatenate (text, String (number, "%i"));
}

String operator+ (const String& left, const String& right)
{
    // Without this, concatenate would hand back left unchanged for a null right; here a null on
    // both sides gives "<null>".
    if (right.isNull())
        return String::concatenate (left, String ("<null>"));

    return String::concatenate (left, right);
}

String operator+ (const String& left, const char* right)
{
    return String::concatenate (left, String (right));
}

String operator+ (const String& left, const std::string& right)
{
    return String::concatenate (left, String (right));
}

String String::operator+= (const char* text)
{
    *this = concatenate (*this, String (text));
    return *this;
}

String String::operator+= (const std::string& text)
{
    return operator+= (text.c_str());
}

//==============================================================================
bool String::operator== (const String& other) const noexcept
{
    // A null String equals nothing, not even another null String. The same-buffer test skips the
    // byte comparison.
    if (buffer == nullptr || other.buffer == nullptr)
        return false;

    return buffer == other.buffer || buffer->equals (*other.buffer);
}

int String::compareFrom (const String& other, int64_t start) const noexcept
{
    // Both null gives 0, a null this gives -1, and a null other gives 1.
    if (buffer == nullptr || other.buffer == nullptr)
        return (other.buffer == nullptr) - (buffer == nullptr);

    return sign (std::strcmp (buffer->getAddressOf (start), other.buffer->data));
}

int String::compareFrom (const String& other, int64_t byteCount, int64_t start) const noexcept
{
    if (buffer == nullptr || other.buffer == nullptr)
        return (other.buffer == nullptr) - (buffer == nullptr);

    // Reached only when both are non-null, so two non-null Strings with no bytes to compare are
    // equal.
    if (byteCount <= 0)
        return 0;

    return sign (std::strncmp (buffer->getAddressOf (start), other.buffer->data, static_cast<size_t> (byteCount)));
}

int32_t String::hashCode() const noexcept
{
    if (buffer == nullptr)
        return 0;

    return DefaultHashGenerator::hashBytes (buffer->data, std::strlen (buffer->data));
}
