#pragma once

#include "containers/AbstractComparator.h"
#include "containers/Array.h"
#include "containers/Singleton.h"
#include "foundation/text/CharPointer.h"

#include <cstdint>
#include <string>

/**
    The text value of the whole system: a pointer to a shared, immutable UTF-8 buffer plus the
    length of its text in code points.

    Copies share the buffer, and every operation that yields different text builds a new one,
    so no operation ever changes what another copy sees. Lengths and indices count code points.

    A null String (no buffer) differs from an empty one (a buffer holding only the terminator):
    toCString() gives null for the first, a null right-hand side of + reads "<null>", and a null
    String equals nothing, not even another null String.

        String name = String::plusNumber ("IRPath", 1);       // "IRPath1"
        String level (0.5, "%f");                            // "0.500000"
        int32_t version = String::parseInt ("12abc");          // 12

    Text from outside is decoded to code points and encoded again, so a buffer built from text
    holds UTF-8; formatted numbers, byte ranges, substrings and concatenations keep their bytes
    as they are.
*/
class String
{
public:
    //==============================================================================
    /** A null String. */
    String() noexcept = default;

    /** NUL-terminated UTF-8 text, decoded and encoded again; a null address gives a null String. */
    String (const char* text);

    /** The code points of text from start to the end. */
    String (const char* text, int64_t start);

    /** The code points of text from start up to, not including, end (both clamped to the text). */
    String (const char* text, int64_t start, int64_t end);

    /** The C text of a standard string (an embedded zero byte ends it). */
    String (const std::string& text);

    /** A byte-for-byte copy of the buffer's text. */
    explicit String (const Utf8Buffer& bytes);

    /** Shares the buffer (one more reference); a null pointer gives a null String. */
    explicit String (Utf8Buffer* sharedBuffer) noexcept;

    /** NUL-terminated UTF-16 text. */
    explicit String (const char16_t* utf16);

    /** A zero-terminated array of code points. */
    explicit String (const int32_t* codePoints);

    /** One byte taken as a code point 0 to 255, so 0xE9 gives U+00E9 (two bytes). */
    explicit String (char character);

    /** One code point, encoded (one above 0x10FFFF gives U+FFFD; 0 gives an empty String). */
    explicit String (int32_t codePoint);

    /** The bytes [first, end) as they are, with a terminator added; no decoding. */
    static String fromBytes (const char* first, const char* end);

    //==============================================================================
    /** Numbers printed with a printf format for one value of their kind ("%i", "%lld", "%02x",
        "%f", "%+.1f", ...). The value is passed to printf at the width the format asks for; a
        format that is not made for one such value prints as "%lld", "%llu" or "%f".
        Floating-point values: exactly zero is "0" whatever the format, and only values with
        1e-6 < |x| < 1e6 use the caller's format, all others (NaN and infinities too) "%e". */
    String (int32_t value, const char* format);
    String (int64_t value, const char* format);
    String (uint32_t value, const char* format);
    String (uint64_t value, const char* format);
    String (float value, const char* format);
    String (double value, const char* format);

    /** The address in hexadecimal, with a "0x" prefix. */
    explicit String (const void* pointer);

    /** The value in lower-case hexadecimal, with a "0x" prefix when withPrefix is set. */
    String (uint64_t value, bool withPrefix);

    /** "true" / "false" when asWords is set, otherwise "1" / "0". */
    String (bool value, bool asWords);

    //==============================================================================
    String (const String& other) noexcept;
    String (String&& other) noexcept;
    ~String();

    String& operator= (const String& other) noexcept;
    String& operator= (String&& other) noexcept;

    /** Nothing happens when text is this String's own bytes (or both are null). */
    String& operator= (const char* text);

    /** Nothing happens when the buffer holds this String's own bytes; otherwise a byte copy. */
    String& operator= (const Utf8Buffer& bytes);

    String& operator= (const std::string& text);

    void swapWith (String& other) noexcept;

    //==============================================================================
    /** The number of code points (0 for a null String). */
    int64_t length() const noexcept           { return numCodePoints; }

    /** Counts the code points again by walking the bytes. */
    int64_t countCodePoints() const noexcept;

    bool isNull() const noexcept              { return buffer == nullptr; }
    bool isEmpty() const noexcept             { return numCodePoints <= 0; }
    bool isNullOrEmpty() const noexcept       { return isNull() || isEmpty(); }

    /** The bytes, valid while the buffer lives; null for a null String. */
    const char* toCString() const noexcept    { return buffer != nullptr ? buffer->data : nullptr; }

    int64_t getSizeInBytes (bool includeTerminator) const noexcept;

    /** The code point at index (see Utf8Buffer::getCharAt); 0 for a null String. */
    int32_t getCharAt (int64_t index) const noexcept;

    std::string toStdString() const;

    /** A copy of the bytes and terminator from malloc, which the caller frees (null for a null String). */
    char* duplicateText() const;

    /** Identity tests: they compare addresses, never text. */
    bool sharesBufferWith (const String& other) const noexcept    { return toCString() == other.toCString(); }
    bool doesNotShareBufferWith (const String& other) const noexcept { return ! sharesBufferWith (other); }
    bool holdsBytesAt (const char* address) const noexcept       { return toCString() == address; }
    bool doesNotHoldBytesAt (const char* address) const noexcept { return ! holdsBytesAt (address); }

    //==============================================================================
    /** left followed by right. When right is null or empty the result shares left's buffer; a
        null left counts as empty. */
    static String concatenate (const String& left, const String& right);

    /** text followed by number printed with "%i". */
    static String plusNumber (const String& text, int32_t number);

    /** A null right-hand String is written "<null>". */
    friend String operator+ (const String& left, const String& right);
    friend String operator+ (const String& left, const char* right);
    friend String operator+ (const String& left, const std::string& right);

    /** Replaces this String by the concatenation and returns a copy of it. */
    String operator+= (const char* text);
    String operator+= (const std::string& text);

    //==============================================================================
    /** Same bytes; false when either side is null. */
    bool operator== (const String& other) const noexcept;
    bool operator!= (const String& other) const noexcept     { return ! operator== (other); }

    /** Byte order (unsigned) of this text from the code point start on against the whole other
        text: -1, 0 or 1. A null String orders before every other and equal to another null one. */
    int compareFrom (const String& other, int64_t start) const noexcept;

    /** The same, comparing at most byteCount bytes. */
    int compareFrom (const String& other, int64_t byteCount, int64_t start) const noexcept;

    /** h = h * 31 + byte over the bytes taken as signed 8-bit values, with 32-bit wrap-around. */
    int32_t hashCode() const noexcept;

    /** Comparisons that ignore case: both texts are lower-cased first (defined with the case
        tables). */
    static int compareIgnoreCase (const String& a, const String& b);
    static bool equalsIgnoreCase (const String& a, const String& b);

    /** Byte order of the texts for Array::quickSort (a null String orders first); equals is
        operator==. */
    class Comparator : public AbstractComparator<String>, public Singleton<Comparator>
    {
    public:
        int compare (const String& a, const String& b) const override     { return a.compareFrom (b, 0); }
        bool equals (const String& a, const String& b) const override     { return a == b; }
    };

    /** compareIgnoreCase and equalsIgnoreCase for Array::quickSort. */
    class CaseInsensitiveComparator : public AbstractComparator<String>, public Singleton<CaseInsensitiveComparator>
    {
    public:
        int compare (const String& a, const String& b) const override     { return compareIgnoreCase (a, b); }
        bool equals (const String& a, const String& b) const override     { return equalsIgnoreCase (a, b); }
    };

    //==============================================================================
    // Searching. Indices count code points; texts are compared by their bytes, and a match can
    // only begin where a code point begins. A null needle counts as empty, and an empty needle
    // is never found. A code point is searched for as its UTF-8 text.

    /** The smallest index >= start at which needle begins, or -1 (a negative start counts as 0). */
    int64_t indexOf (const String& needle, int64_t start = 0) const noexcept;
    int64_t indexOf (int32_t codePoint, int64_t start = 0) const;

    /** The greatest index at which needle occurs wholly within the code points 0 to
        min(start, length - 1), or -1: in "abcabc", "bc" from 4 is found at 1. */
    int64_t lastIndexOf (const String& needle, int64_t start) const noexcept;
    int64_t lastIndexOf (int32_t codePoint, int64_t start) const;

    /** The last occurrence in the whole text, or -1. */
    int64_t lastIndexOf (const String& needle) const noexcept;
    int64_t lastIndexOf (int32_t codePoint) const;

    bool contains (const String& needle, int64_t start = 0) const noexcept;
    bool contains (int32_t codePoint, int64_t start = 0) const;

    /** Occurrences from start on, counted left to right without overlapping ("aa" in "aaaa" is 2). */
    int64_t countOccurrences (const String& needle, int64_t start = 0) const noexcept;

    /** True when all bytes of other stand at the code point index (false past the end). */
    bool startsWith (const String& other, int64_t index = 0) const noexcept;
    bool startsWith (int32_t codePoint) const;

    bool endsWith (const String& other) const noexcept;
    bool endsWith (int32_t codePoint) const;

    //==============================================================================
    // Extraction. Each gives a new String; where it says so, an unchanged result shares this
    // String's buffer.

    /** From start to the end; a start of 0 or less copies the whole text into a new buffer, and
        a start at or past the length gives an empty String. */
    String substring (int64_t start) const;

    /** From start up to, not including, end; end is lowered to the length, a start of 0 or less
        counts as 0, and a start past end gives an empty String. */
    String substring (int64_t start, int64_t end) const;

    /** The text before the first / last occurrence of needle (followed by needle when
        includeNeedle is set); the whole text, shared, when needle does not occur. */
    String upToFirstOccurrenceOf (const String& needle, bool includeNeedle) const;
    String upToLastOccurrenceOf (const String& needle, bool includeNeedle) const;

    /** The text after the first occurrence of needle (from its start when includeNeedle is set);
        an empty String when needle does not occur. */
    String fromFirstOccurrenceOf (const String& needle, bool includeNeedle) const;

    /** The same around the last occurrence; the whole text, shared, when needle does not occur. */
    String fromLastOccurrenceOf (const String& needle, bool includeNeedle) const;

    //==============================================================================
    // Trimming: each gives a new String.

    /** Every leading and trailing occurrence of the code point removed. */
    String trim (int32_t codePoint) const;
    String trimStart (int32_t codePoint) const;
    String trimEnd (int32_t codePoint) const;

    /** Every leading occurrence of the delimiter text removed, then every trailing one
        ("ababXab" trimmed of "ab" is "X"). An empty or null delimiter changes nothing. */
    String trim (const String& delimiter) const;
    String trimStart (const String& delimiter) const;
    String trimEnd (const String& delimiter) const;

    //==============================================================================
    // Replacement

    /** Every occurrence of needle replaced, left to right; the search goes on after each
        replacement, so "a" by "aa" in "a" gives "aa". A null replacement removes the occurrences.
        Shares this String's buffer when needle does not occur or equals the replacement. */
    String replace (const String& needle, const String& replacement) const;

    /** Only the first occurrence replaced (shared buffer as for replace). */
    String replaceFirst (const String& needle, const String& replacement) const;

    /** Every byte equal to from set to to. Only bytes below 0x80 are replaced, since any other
        byte is part of a multi-byte sequence: with from or to of 0x80 or more the text is
        returned unchanged. Shares this String's buffer when nothing changes. */
    String replaceCharacter (char from, char to) const;

    //==============================================================================
    // Case mapping: one code point to one code point by fixed tables of the Latin, Greek,
    // Coptic, Cyrillic, Armenian and Georgian letters, Latin Extended Additional, Greek
    // Extended and the circled and fullwidth Latin letters. No context, no locale and no
    // one-to-many forms: "ß" stays "ß", so "Straße" and "STRASSE" differ ignoring case.

    /** The other case of a code point, or the value itself when the tables have none (every
        value outside the Basic Multilingual Plane, negative ones included). */
    static int32_t toUpperCodePoint (int32_t codePoint) noexcept;
    static int32_t toLowerCodePoint (int32_t codePoint) noexcept;

    /** Writes the mapped code points of source, up to its terminator, to target at the same
        positions (target may be source); the caller terminates target. */
    static void upperCaseCodePoints (const int32_t* source, int32_t* target) noexcept;
    static void lowerCaseCodePoints (const int32_t* source, int32_t* target) noexcept;

    /** Maps a zero-terminated array in place. */
    static void upperCaseCodePoints (int32_t* codePoints) noexcept;
    static void lowerCaseCodePoints (int32_t* codePoints) noexcept;

    /** A mapped, zero-terminated copy from malloc; the caller frees it. */
    [[nodiscard]] static int32_t* upperCaseCodePoints (const int32_t* source);
    [[nodiscard]] static int32_t* lowerCaseCodePoints (const int32_t* source);

    /** The text in the other case: as many code points, perhaps another byte count ("ı" takes
        two bytes, "I" one). A null String gives a null String. */
    String toUpperCase() const;
    String toLowerCase() const;

    /** compareIgnoreCase of a from the code point start on with the whole of b. */
    static int compareIgnoreCaseFrom (const String& a, const String& b, int64_t start);

    //==============================================================================
    // Lines, widths and decorations. Lines end at line feeds; lengths count code points.

    /** 1 plus the number of line feeds (1 for the empty text). */
    int getNumLines() const noexcept;

    /** The lines: the line feed ending a line gives no element, and each empty line between
        two lines gives an element holding a line feed ("a\n\nb" gives "a", "\n", "b"). An
        empty first line and a final line feed give none; the empty text gives no element. */
    Array<String> splitLines() const;

    /** The length of the longest line trimmed of blanks, a line feed counting as a line of
        length 1 (0 for the empty text). */
    int getMaxLineLength() const;

    /** Every line trimmed of blanks and moved right by half of what it lacks of the longest
        line, when that is 2 or more; no blanks are added at the line ends. */
    String centreLines() const;

    /** Widened with blanks to width code points: after the text (alignment 0), before it (1) or
        half before and the rest after (2); any other alignment, or a text already that long,
        gives the text unchanged. */
    String pad (int width, int alignment) const;

    /** left + this + right, joined with operator+, so a null text between them reads "<null>". */
    String surround (const String& left, const String& right) const;
    String surround (const String& both) const;
    String surround (int32_t both) const;
    String surround (int32_t open, int32_t close) const;

    String parenthesize() const;
    String bracket() const;
    String brace() const;
    String angleBracket() const;

    /** True when the first character after leading blanks is an apostrophe or a double quote. */
    bool isQuoted() const;

    /** Trimmed of blanks, without one leading and one trailing apostrophe or double quote (the
        two need not match). */
    String unquoted() const;

    /** The words between blanks, each with its first code point upper-cased and the rest
        lower-cased, joined without blanks: "hello  big WORLD" gives "HelloBigWorld". */
    String toUpperCamelCase() const;

    //==============================================================================
    /** Zero-terminated code points of UTF-8 bytes, from malloc; the caller frees it. The decoder
        is lenient: a sequence cut short ends at the first byte that is no continuation byte and
        keeps the bits gathered so far (C3 41 42 gives U+0003 U+0041 U+0042), overlong forms and surrogates are kept (C0 80 gives 0), a stray continuation
        byte gives its Latin-1 value, and a first byte F8 to FF gives 0. */
    static int32_t* decodeUTF8 (const char* text);

    /** NUL-terminated UTF-8 bytes (followed by a second zero byte) of the code points up to the
        first 0, from malloc; values above 0x10FFFF become U+FFFD. */
    static char* encodeUTF8 (const int32_t* codePoints);

    /** The UTF-8 bytes of one code point in a malloc block of exactly their size (one more with
        withTerminator); null for a value above 0x10FFFF. */
    static char* encodeCodePoint (int32_t codePoint, bool withTerminator);

    /** Zero-terminated UTF-16 units of the code points, from malloc; the caller frees it. */
    static char16_t* encodeUTF16 (const int32_t* codePoints);

    /** A new buffer (count 0) holding the UTF-8 text of the UTF-16 units from the code point
        start on. A high surrogate not followed by a low one stands for itself. */
    static Utf8Buffer* decodeUTF16 (const char16_t* units, int64_t start);

    /** The code points of the text, from malloc (only the terminator for a null String). */
    static int32_t* toCodePoints (const String& text);

    /** The UTF-16 units of the text, from malloc (only the terminator for a null String). */
    static char16_t* toUTF16 (const String& text);

    //==============================================================================
    /** A new buffer (count 0) with the value printed by format (see the number constructors). */
    static Utf8Buffer* formatInteger (int64_t value, const char* format);
    static Utf8Buffer* formatInteger (uint64_t value, const char* format);
    static Utf8Buffer* formatDouble (double value, const char* format);

    /** The text formatDouble gives, written into size bytes of text (NUL-terminated, cut to fit)
        for writers that must not allocate; answers its whole length, as snprintf does. */
    static int formatDouble (double value, const char* format, char* text, size_t size) noexcept;

    /** Number readers: leading white space is skipped, an optional sign and the longest run that
        forms a number are read, the rest is ignored. No number gives 0; an integer out of range
        gives the nearest limit of its type. A null String reads as 0. */
    static int32_t parseInt (const char* text);
    static float parseFloat (const char* text);
    static double parseDouble (const String& text);

    int32_t getIntValue() const;
    int16_t getShortValue() const;
    int64_t getLongLongValue() const;
    uint16_t getUnsignedShortValue() const;
    uint32_t getUnsignedIntValue() const;
    uint64_t getUnsignedLongLongValue() const;
    float getFloatValue() const;

    /** "true", "TRUE", "True" give true and "false", "FALSE", "False" false; any other text is
        true when parseInt of it is not 0. */
    bool getBoolValue() const;

    //==============================================================================
    /** The shared null and empty Strings, built at load (see LoadOrder.h). */
    static const String nullString;
    static const String emptyString;

private:
    /** Takes over a buffer that already holds the reference this String owns. */
    static String adopting (Utf8Buffer* buffer) noexcept;

    /** Takes over bytes from malloc. */
    static String adoptingBytes (char* bytes);

    void setBuffer (Utf8Buffer* newBuffer) noexcept;

    Utf8Buffer* buffer = nullptr;
    int64_t numCodePoints = 0;
};
