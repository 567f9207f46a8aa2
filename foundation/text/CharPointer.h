#pragma once

#include "containers/ReferenceCountedObject.h"

#include <cstdint>

/** The text encodings a text buffer class can be made for; only UTF-8 has one. */
enum class EncodingType
{
    utf8 = 0
};

template <EncodingType encoding>
class CharPointer;

/**
    The shared, reference-counted buffer of NUL-terminated UTF-8 bytes behind every String.

    The bytes come from the C allocator and are freed with free when the last reference goes;
    the object itself is made with new. Nothing ever changes the bytes of a buffer that has
    been handed to a String: every operation that yields different text builds a new buffer.

    A CharPointer may also live on the stack as a view of bytes it does not own (count 0,
    never released): its destructor never frees the bytes.

    Code points are found with the trailing-byte table: each first byte says how many bytes
    follow it (a stray continuation byte counts as a one-byte character). Every walk stops at
    the terminator, even inside a sequence that the text cuts short.
*/
template <>
class CharPointer<EncodingType::utf8> : public ReferenceCountedObject<CharPointer<EncodingType::utf8>>
{
public:
    /** Wraps bytes from the C allocator (or views bytes it does not own; see the class comment). */
    explicit CharPointer (char* bytes = nullptr) noexcept : data (bytes) {}

    ~CharPointer() override = default;

    /** Frees the bytes when the last reference goes. */
    void lastReferenceReleased() override;

    /** The first byte of the code point at index; 0 or less gives the first byte, and an index
        past the end gives the terminator. */
    virtual const char* getAddressOf (int64_t index) const noexcept;
    virtual const char* getAddressOf (int32_t index) const noexcept;

    /** True when the other buffer holds the very same bytes address. */
    virtual bool isSameBuffer (const CharPointer& other) const noexcept;

    /** The code-point index of the last occurrence of needle's text, or -1. */
    virtual int64_t lastIndexOf (const CharPointer& needle) const noexcept;

    /** The greatest index at which needle occurs wholly within the code points 0 to
        min(start, length - 1), or -1. Only positions where a code point begins can match,
        and an empty needle is never found. */
    int64_t lastIndexOf (const CharPointer& needle, int64_t start) const noexcept;

    /** The number of code points minus one (-1 for an empty text). */
    virtual int64_t getLastIndex() const noexcept;

    /** The code point at index: ASCII gives itself, a stray continuation byte -128 to -65, the
        obsolete five- and six-byte forms 0, and the index equal to the length 0. A sequence cut
        short holds the bits of the bytes present. */
    virtual int32_t getCharAt (int64_t index) const noexcept;

    /** The number of bytes before the terminator, plus one when includeTerminator is set. */
    virtual int64_t sizeInBytes (bool includeTerminator) const noexcept;

    /** Frees the bytes and forgets them; doing it twice is harmless. */
    virtual void freeBytes() noexcept;

    /** True when both texts have the same bytes (and so the same byte count). */
    virtual bool equals (const CharPointer& other) const noexcept;

    /** A new buffer (count 0) holding the text in upper / lower case in new bytes (see
        String::toUpperCase); null when this one holds no bytes. */
    CharPointer* toUpperCase() const;
    CharPointer* toLowerCase() const;

    //==============================================================================
    /** How many bytes follow a character's first byte (0 to 5). */
    static int trailingBytes (char firstByte) noexcept;

    /** The first byte of the next code point: past the first byte and the continuation bytes
        that follow it, at most as many as the table announces; never past the terminator. */
    static const char* nextCodePoint (const char* position) noexcept;

    /** Steps count code points forward, stopping at the terminator. */
    static const char* skipCodePoints (const char* position, int64_t count) noexcept;

    /** The number of code points before the terminator (0 for a null address). */
    static int64_t countCodePoints (const char* text) noexcept;

    /** The code point whose first byte is at position (see getCharAt). */
    static int32_t codePointAt (const char* position) noexcept;

    /** The NUL-terminated bytes, or null once freed. */
    char* data;
};

/** The UTF-8 buffer class, as every user of String's buffers names it. */
using Utf8Buffer = CharPointer<EncodingType::utf8>;
