#pragma once

#include "containers/Array.h"
#include "foundation/text/String.h"

#include <cstdint>

/**
    A six-byte network hardware address, kept in the order the interface reports its bytes and
    printed in that order.

        MACAddress address (bytes);
        String text = address.toString (':');   // "00:1a:2b:3c:4d:5e"
*/
class MACAddress
{
public:
    /** All zero. */
    MACAddress() = default;

    explicit MACAddress (const uint8_t (&bytes)[6]) noexcept;

    bool operator== (const MACAddress& other) const noexcept;
    bool operator!= (const MACAddress& other) const noexcept    { return ! operator== (other); }

    /** Byte 0 to 5; the index is not checked. */
    uint8_t operator[] (int index) const noexcept               { return address[index]; }

    bool isNull() const noexcept;

    /** The bytes as a little-endian 48-bit number: byte 0 is the least significant. */
    int64_t toInt64() const noexcept;

    /** Two lowercase hex digits per byte with separator between them; the separator is added as
        the character of its byte value, and 0 adds nothing. */
    String toString (char separator) const;

    /** Appends every non-zero Ethernet address of this machine's interfaces, in the order the
        system lists them, without removing duplicates. Adds nothing when the list cannot be read. */
    static void getAll (Array<MACAddress>& result);

private:
    uint8_t address[6] {};
};
