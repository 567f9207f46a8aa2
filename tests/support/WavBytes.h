#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** Little-endian fields as WAV files hold them, appended to bytes. */
void putLittleEndian16 (std::string& bytes, uint32_t value);
void putLittleEndian32 (std::string& bytes, uint32_t value);

/** A canonical WAV header announcing dataBytes of sample data. */
std::string wavHeader (uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes);

/** A 32-bit float WAV of interleaved samples, so every value (a NaN too) arrives exactly. */
std::string floatWav (uint16_t channels, uint32_t rate, const std::vector<float>& interleaved);
