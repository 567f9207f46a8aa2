/*
 * Gives every stream text, number and binary writers, all funnelled into the subclass's write.
 * UTF-8 text goes out in runs split at bare line feeds, each followed by CR LF. UTF-16 text goes
 * out unit by unit through writeShort. The operators format values as text through writeString, so
 * they take the same line-feed rule.
 */
#include "foundation/files/OutputStream.h"

#include <cstdlib>
#include <cstring>

OutputStream::OutputStream()
    : status (Result::ok)
{
}

void OutputStream::setStatus (const Result& newStatus)
{
    // Replaces the previous status outright; it starts as Result::ok.
    status = newStatus;
}

//==============================================================================
bool OutputStream::writeText (const String& text, bool asUtf16, bool withByteOrderMark)
{
    return asUtf16 ? writeUtf16Text (text, withByteOrderMark)
                   : writeUtf8Text (text);
}

bool OutputStream::writeUtf8Text (const String& text)
{
    const char* bytes = text.toCString();
    // Text without bytes writes nothing and succeeds.
    if (bytes == nullptr)
        return true;

    static constexpr char lineEnd[] = { '\r', '\n' };
    const char* runStart = bytes;

    for (const char* c = bytes; *c != 0; ++c)
    {
        // A line feed already preceded by a carriage return is left inside the run.
        const bool isBareLineFeed = *c == '\n' && (c == bytes || c[-1] != '\r');
        if (! isBareLineFeed)
            continue;

        // Example: "a\nb\r\nc" writes "a", then CR LF, then "b\r\nc" as the final run.
        if (c > runStart && ! write (runStart, c - runStart))
            return false;

        if (! write (lineEnd, sizeof (lineEnd)))
            return false;

        runStart = c + 1;
    }

    const int64_t runLength = static_cast<int64_t> (std::strlen (runStart));
    // The last run may be empty, as when the text ends with a bare line feed.
    return runLength == 0 || write (runStart, runLength);
}

bool OutputStream::writeUtf16Text (const String& text, bool withByteOrderMark)
{
    if (withByteOrderMark)
    {
        static constexpr unsigned char byteOrderMark[] = { 0xFF, 0xFE };
        // Written before the null-text check, so a null text still gets these two bytes.
        write (byteOrderMark, sizeof (byteOrderMark));
    }

    if (text.isNull())
        return true;

    // Line feed and carriage return are single units, so the units can be walked directly.
    char16_t* units = String::toUTF16 (text);
    bool succeeded = true;

    for (const char16_t* unit = units; *unit != 0 && succeeded; ++unit)
    {
        // A carriage-return unit goes in before each bare line feed; each unit is written in the
        // machine's byte order.
        if (*unit == u'\n' && (unit == units || unit[-1] != u'\r'))
            writeShort (0x000D);

        // The loop stops at the first failed unit.
        succeeded = writeShort (static_cast<int16_t> (*unit));
    }

    std::free (units);
    return succeeded;
}

bool OutputStream::writeString (const String& text)
{
    return writeText (text, false, false);
}

//==============================================================================
bool OutputStream::writeBool (bool value)                { return write (&value, 1); }
bool OutputStream::writeShort (int16_t value)            { return write (&value, sizeof (value)); }
bool OutputStream::writeUnsignedShort (uint16_t value)   { return write (&value, sizeof (value)); }
bool OutputStream::writeInt (int32_t value)              { return write (&value, sizeof (value)); }
bool OutputStream::writeUnsignedInt (uint32_t value)     { return write (&value, sizeof (value)); }
bool OutputStream::writeInt64 (int64_t value)            { return write (&value, sizeof (value)); }
bool OutputStream::writeUnsignedInt64 (uint64_t value)   { return write (&value, sizeof (value)); }
bool OutputStream::writeFloat (float value)              { return write (&value, sizeof (value)); }
bool OutputStream::writeDouble (double value)            { return write (&value, sizeof (value)); }
bool OutputStream::writeChar (char value)                { return write (&value, sizeof (value)); }
bool OutputStream::writeUnsignedChar (uint8_t value)     { return write (&value, sizeof (value)); }
bool OutputStream::writeWideChar (wchar_t value)         { return write (&value, sizeof (value)); }

bool OutputStream::writeCString (const char* text)
{
    return text == nullptr || write (text, static_cast<int64_t> (std::strlen (text)));
}

//==============================================================================
OutputStream& OutputStream::operator<< (bool value)
{
    // Booleans go out as the words, not as a byte.
    writeString (value ? "true" : "false");
    return *this;
}

// Widened so the value matches the "%i" conversion.
OutputStream& OutputStream::operator<< (int16_t value)     { writeString (String (static_cast<int32_t> (value), "%i")); return *this; }
OutputStream& OutputStream::operator<< (uint16_t value)    { writeString (String (static_cast<uint32_t> (value), "%u")); return *this; }
OutputStream& OutputStream::operator<< (int32_t value)     { writeString (String (value, "%i")); return *this; }
OutputStream& OutputStream::operator<< (uint32_t value)    { writeString (String (value, "%u")); return *this; }
OutputStream& OutputStream::operator<< (int64_t value)     { writeString (String (value, "%lld")); return *this; }
OutputStream& OutputStream::operator<< (uint64_t value)    { writeString (String (value, "%llu")); return *this; }
OutputStream& OutputStream::operator<< (float value)       { writeString (String (static_cast<double> (value), "%f")); return *this; }
OutputStream& OutputStream::operator<< (double value)      { writeString (String (value, "%f")); return *this; }
OutputStream& OutputStream::operator<< (char value)        { writeString (String (value)); return *this; }
// Written as a character, not as its number.
OutputStream& OutputStream::operator<< (uint8_t value)     { writeString (String (static_cast<char> (value))); return *this; }
// A wide character goes out as its decimal number.
OutputStream& OutputStream::operator<< (wchar_t value)     { writeString (String (static_cast<int32_t> (value), "%i")); return *this; }

OutputStream& OutputStream::operator<< (const char* text)
{
    // The result of writeString is dropped; a failure shows only in the status, where a subclass
    // sets it.
    if (text != nullptr)
        writeString (String (text));

    return *this;
}

OutputStream& OutputStream::operator<< (const String& text)
{
    writeString (text);
    return *this;
}
