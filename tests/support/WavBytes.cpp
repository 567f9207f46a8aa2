/*
 * Builds WAV files as byte strings: little-endian field writers, a 44-byte canonical header, and
 * float files that append each sample's raw bits.
 */
#include "support/WavBytes.h"

#include <cstring>

// Only the low 16 bits of value are written.
void putLittleEndian16 (std::string& bytes, uint32_t value)
{
    bytes += char (value & 0xff);
    bytes += char ((value >> 8) & 0xff);
}

void putLittleEndian32 (std::string& bytes, uint32_t value)
{
    putLittleEndian16 (bytes, value & 0xffff);
    putLittleEndian16 (bytes, value >> 16);
}

std::string wavHeader (uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes)
{
    // Bytes per frame: 2 channels of 32 bits give 8, so 44100 Hz gives a byte rate of 352800.
    const uint16_t blockAlign = uint16_t (channels * (bits / 8));
    std::string bytes = "RIFF";
    // The RIFF size counts what follows this field: 36 header bytes plus the data.
    putLittleEndian32 (bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    putLittleEndian32 (bytes, 16);
    putLittleEndian16 (bytes, formatTag);
    putLittleEndian16 (bytes, channels);
    putLittleEndian32 (bytes, rate);
    putLittleEndian32 (bytes, rate * blockAlign);
    putLittleEndian16 (bytes, blockAlign);
    putLittleEndian16 (bytes, bits);
    bytes += "data";
    putLittleEndian32 (bytes, dataBytes);
    return bytes;
}

std::string floatWav (uint16_t channels, uint32_t rate, const std::vector<float>& interleaved)
{
    // Format tag 3 with 32 bits marks IEEE float samples.
    std::string bytes = wavHeader (3, channels, rate, 32, uint32_t (interleaved.size() * 4));
    for (const float sample : interleaved)
    {
        uint32_t word;
        std::memcpy (&word, &sample, 4);
        putLittleEndian32 (bytes, word);
    }
    return bytes;
}
