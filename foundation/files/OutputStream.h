#pragma once

#include "foundation/data/Result.h"
#include "foundation/text/String.h"

#include <cstdint>

/**
    A destination for bytes. Subclasses supply write, flush and positioning; every typed binary
    writer and every text writer is built here on top of write.

    Binary writers put the value's bytes out as they lie in memory (little-endian here). Text
    goes out as UTF-8 (or UTF-16 through writeText), and a line feed that does not follow a
    carriage return goes out as CR LF:

        stream << "level " << 0.5 << "\n";     // "level 0.500000\r\n"

    The text writers return the stream and drop the write's result, so a caller that chains
    them learns of a failure from getStatus(), where subclasses record their failures.
*/
class OutputStream
{
public:
    OutputStream();
    virtual ~OutputStream() = default;

    /** True only when all count bytes were accepted (buffered or written). */
    virtual bool write (const void* data, int64_t count) = 0;

    /** Pushes buffered bytes to their destination; failures show in the status. */
    virtual void flush() = 0;

    virtual int64_t getPosition() = 0;

    /** True only when the stream now stands at position. */
    virtual bool setPosition (int64_t position) = 0;

    /** The text as UTF-8, or as UTF-16 units (little-endian) preceded by the byte-order mark
        FF FE when withByteOrderMark is set, turning each bare line feed into CR LF. False from
        the first write that fails; nothing after it is written. A null String writes nothing. */
    virtual bool writeText (const String& text, bool asUtf16, bool withByteOrderMark);

    /** writeText (text, false, false). */
    virtual bool writeString (const String& text);

    virtual bool writeBool (bool value);
    virtual bool writeShort (int16_t value);
    virtual bool writeUnsignedShort (uint16_t value);
    virtual bool writeInt (int32_t value);
    virtual bool writeUnsignedInt (uint32_t value);
    virtual bool writeInt64 (int64_t value);
    virtual bool writeUnsignedInt64 (uint64_t value);
    virtual bool writeFloat (float value);
    virtual bool writeDouble (double value);
    virtual bool writeChar (char value);
    virtual bool writeUnsignedChar (uint8_t value);
    virtual bool writeWideChar (wchar_t value);

    /** The bytes of the text without its terminator, unconverted (a null text writes nothing). */
    virtual bool writeCString (const char* text);

    /** Text writers: bool as "true" / "false", integers in decimal, floating-point values with
        "%f" (zero as "0", magnitudes outside 1e-6 to 1e6 with "%e"), char and uint8 as the one
        character of that code point (0 to 255), C text and Strings as they are. */
    virtual OutputStream& operator<< (bool value);
    virtual OutputStream& operator<< (int16_t value);
    virtual OutputStream& operator<< (uint16_t value);
    virtual OutputStream& operator<< (int32_t value);
    virtual OutputStream& operator<< (uint32_t value);
    virtual OutputStream& operator<< (int64_t value);
    virtual OutputStream& operator<< (uint64_t value);
    virtual OutputStream& operator<< (float value);
    virtual OutputStream& operator<< (double value);
    virtual OutputStream& operator<< (char value);
    virtual OutputStream& operator<< (uint8_t value);
    virtual OutputStream& operator<< (wchar_t value);
    virtual OutputStream& operator<< (const char* text);
    virtual OutputStream& operator<< (const String& text);

    /** The last failure a subclass recorded, or success "OK"; never reset to success by itself. */
    const Result& getStatus() const noexcept      { return status; }
    void setStatus (const Result& newStatus);

private:
    bool writeUtf8Text (const String& text);
    bool writeUtf16Text (const String& text, bool withByteOrderMark);

    Result status;
};
