#pragma once

#include <cstdint>
#include <ctime>

/** Byte layout of the zip format's records, shared by the archive reader and writer. */
namespace ZipFormat
{
    constexpr uint32_t localHeaderSignature = 0x04034b50;
    constexpr uint32_t centralHeaderSignature = 0x02014b50;
    constexpr uint32_t endOfDirectorySignature = 0x06054b50;

    constexpr uint64_t localHeaderSize = 30;
    constexpr uint64_t centralHeaderSize = 46;
    constexpr uint64_t endOfDirectorySize = 22;

    constexpr uint16_t methodStored = 0;
    constexpr uint16_t methodDeflated = 8;
    constexpr uint32_t msDosDirectoryAttribute = 0x10;

    /** Field offsets inside a central directory record. */
    namespace Central
    {
        constexpr int method = 10, time = 12, date = 14, crc = 16, compressedSize = 20,
                      uncompressedSize = 24, nameLength = 28, extraLength = 30, commentLength = 32,
                      diskNumber = 34, externalAttributes = 38, localHeaderOffset = 42;
    }

    inline uint16_t read16 (const uint8_t* p) noexcept
    {
        return static_cast<uint16_t> (p[0] | (p[1] << 8));
    }

    inline uint32_t read32 (const uint8_t* p) noexcept
    {
        return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
             | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
    }

    inline void write16 (uint8_t* p, uint32_t value) noexcept
    {
        p[0] = static_cast<uint8_t> (value);
        p[1] = static_cast<uint8_t> (value >> 8);
    }

    inline void write32 (uint8_t* p, uint32_t value) noexcept
    {
        write16 (p, value);
        write16 (p + 2, value >> 16);
    }

    /** Seconds since 1970 from the MS-DOS date and time fields, read as local time. */
    int64_t timeFromDos (uint16_t dosTime, uint16_t dosDate);

    /** The MS-DOS time (low 16 bits) and date (high 16 bits) of a moment, in local time. */
    uint32_t dosFromTime (std::time_t moment);
}
