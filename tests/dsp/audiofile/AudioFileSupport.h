#pragma once

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <cstdint>
#include <string>
#include <vector>

/** Bytes of a hand-made audio file, appended field by field. */
class Bytes
{
public:
    Bytes& text (const char* fourCharacters);
    Bytes& u8 (unsigned value);
    Bytes& u16le (unsigned value);
    Bytes& u32le (uint32_t value);
    Bytes& u16be (unsigned value);
    Bytes& u32be (uint32_t value);
    Bytes& append (const Bytes& other);
    Bytes& zeros (size_t count);
    /** A big-endian 80-bit extended number given by its raw sign-and-exponent and mantissa. */
    Bytes& extended (unsigned signAndExponent, uint64_t mantissa);
    /** A whole chunk: identifier, size (little- or big-endian) and body, padded to even. */
    Bytes& chunk (const char* identifier, const Bytes& body, bool bigEndian);
    /** A chunk whose stored size is given, whatever the body's real length. */
    Bytes& chunkWithSize (const char* identifier, uint32_t size, const Bytes& body, bool bigEndian);

    size_t size() const { return bytes.size(); }
    const std::vector<unsigned char>& data() const { return bytes; }

    void writeTo (const std::string& path) const;

private:
    std::vector<unsigned char> bytes;
};

/** The body of a plain WAV "fmt " chunk. */
Bytes wavFormat (unsigned formatTag, unsigned channels, uint32_t sampleRate, unsigned bitsPerSample);
/** The body of an extensible WAV "fmt " chunk. */
Bytes wavExtensibleFormat (unsigned subFormat, unsigned channels, uint32_t sampleRate, unsigned bitsPerSample, uint32_t channelMask);
/** "RIFF", its size and "WAVE" around the given chunks. */
Bytes riffWave (const Bytes& chunks);

/** The body of an AIFF "COMM" chunk at 44100 Hz; with a compression type it is the AIFC form. */
Bytes aiffCommon (unsigned channels, uint32_t frames, unsigned bitsPerSample, const char* compression = nullptr);
Bytes aiffCommonWithRate (unsigned channels, uint32_t frames, unsigned bitsPerSample, unsigned signAndExponent, uint64_t mantissa);
/** The body of an "SSND" chunk: offset 0, block size 0, then the samples. */
Bytes aiffSoundData (const Bytes& samples);
/** "FORM", its size and "AIFF" or "AIFC" around the given chunks. */
Bytes form (const char* formType, const Bytes& chunks);

/** What libsndfile decodes from a file, planar like AudioFile. */
struct ReferenceDecoding
{
    bool opened = false;
    uint32_t frames = 0;
    unsigned channels = 0;
    int sampleRate = 0;
    std::vector<float> planar;
};

ReferenceDecoding decodeWithSndfile (const std::string& path);

/** Writes planar samples with libsndfile in the given SF_FORMAT; false when it refuses. */
bool writeWithSndfile (const std::string& path, int format, unsigned channels, int sampleRate, const std::vector<float>& planar);

/** Deterministic test samples in [-1, 1) that reach both ends of the range, planar. */
std::vector<float> testSignal (uint32_t frames, unsigned channels);
