/*
 * Builds byte images of hand-made WAV, AIFF and AIFC files for tests, and bridges to libsndfile as
 * a reference. Bytes grows a vector one field at a time, and each method returns the object so
 * calls can chain. chunk, riffWave and form wrap bodies in identifiers and sizes: little-endian
 * for RIFF, big-endian for FORM, and either for chunk. decodeWithSndfile and writeWithSndfile
 * convert between libsndfile's interleaved frames and the planar layout AudioFile uses. testSignal
 * supplies repeatable samples.
 */
#include "dsp/audiofile/AudioFileSupport.h"

#include <sndfile.h>


Bytes& Bytes::text (const char* fourCharacters)
{
    // Appends exactly four characters and no terminator, so the argument must hold at least four.
    bytes.insert (bytes.end(), fourCharacters, fourCharacters + 4);
    return *this;
}

Bytes& Bytes::u8 (unsigned value)
{
    // The cast keeps only the low 8 bits, which lets the wider writers pass shifted values without
    // masking.
    bytes.push_back (static_cast<unsigned char> (value));
    return *this;
}

// u16le(0x1234) appends 0x34 then 0x12, while u16be appends 0x12 then 0x34.
Bytes& Bytes::u16le (unsigned value) { return u8 (value).u8 (value >> 8); }
Bytes& Bytes::u32le (uint32_t value) { return u16le (value & 0xffff).u16le (value >> 16); }
Bytes& Bytes::u16be (unsigned value) { return u8 (value >> 8).u8 (value); }
Bytes& Bytes::u32be (uint32_t value) { return u16be (value >> 16).u16be (value & 0xffff); }

Bytes& Bytes::append (const Bytes& other)
{
    bytes.insert (bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
}

Bytes& Bytes::zeros (size_t count)
{
    bytes.insert (bytes.end(), count, 0);
    return *this;
}

Bytes& Bytes::extended (unsigned signAndExponent, uint64_t mantissa)
{
    // Ten bytes in all: two of sign and exponent, then the 64-bit mantissa as two big-endian
    // halves.
    return u16be (signAndExponent).u32be (uint32_t (mantissa >> 32)).u32be (uint32_t (mantissa));
}

Bytes& Bytes::chunk (const char* identifier, const Bytes& body, bool bigEndian)
{
    // The stored size is the body's true length and leaves out the pad byte.
    chunkWithSize (identifier, uint32_t (body.size()), body, bigEndian);
    // An odd body gets one zero byte so the next chunk starts at an even offset: a 3-byte body
    // takes 4 + 4 + 3 + 1 = 12 bytes.
    if (body.size() % 2 != 0)
        u8 (0);
    return *this;
}

Bytes& Bytes::chunkWithSize (const char* identifier, uint32_t size, const Bytes& body, bool bigEndian)
{
    // No padding happens here, so a size that disagrees with the body is written exactly as given.
    text (identifier);
    if (bigEndian)
        u32be (size);
    else
        u32le (size);
    return append (body);
}

void Bytes::writeTo (const std::string& path) const
{
    writeFileBytes (path, bytes);
}

Bytes wavFormat (unsigned formatTag, unsigned channels, uint32_t sampleRate, unsigned bitsPerSample)
{
    // Samples round up to whole bytes: 2 channels of 24 bits give blockAlign 6 and, at 48000 Hz, a
    // byte rate of 288000.
    const unsigned blockAlign = channels * ((bitsPerSample + 7) / 8);
    return Bytes().u16le (formatTag).u16le (channels).u32le (sampleRate).u32le (sampleRate * blockAlign)
                  .u16le (blockAlign).u16le (bitsPerSample);
}

Bytes wavExtensibleFormat (unsigned subFormat, unsigned channels, uint32_t sampleRate, unsigned bitsPerSample, uint32_t channelMask)
{
    Bytes body = wavFormat (0xFFFE, channels, sampleRate, bitsPerSample);
    // The extension size 22 counts the 2-byte valid bits, the 4-byte mask, the 2-byte subformat
    // and the 14 fixed bytes, which makes a 40-byte body.
    body.u16le (22).u16le (bitsPerSample).u32le (channelMask).u16le (subFormat);
    for (unsigned b : { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 })
        body.u8 (b);
    return body;
}

Bytes riffWave (const Bytes& chunks)
{
    // The size counts the 4 bytes of "WAVE" plus the chunks.
    return Bytes().text ("RIFF").u32le (uint32_t (chunks.size() + 4)).text ("WAVE").append (chunks);
}

Bytes aiffCommon (unsigned channels, uint32_t frames, unsigned bitsPerSample, const char* compression)
{
    // 44100 = 0xAC44 x 2^0: exponent 16383 + 15, mantissa with its top bit set.
    Bytes body = aiffCommonWithRate (channels, frames, bitsPerSample, 16398, uint64_t (0xAC44) << 48);
    // With a compression type, the 18 common bytes are followed by its four characters and two
    // zero bytes.
    if (compression != nullptr)
        body.text (compression).u8 (0).u8 (0);
    return body;
}

Bytes aiffCommonWithRate (unsigned channels, uint32_t frames, unsigned bitsPerSample, unsigned signAndExponent, uint64_t mantissa)
{
    return Bytes().u16be (channels).u32be (frames).u16be (bitsPerSample).extended (signAndExponent, mantissa);
}

Bytes aiffSoundData (const Bytes& samples)
{
    return Bytes().u32be (0).u32be (0).append (samples);
}

Bytes form (const char* formType, const Bytes& chunks)
{
    // As with RIFF, the size counts the form type's 4 bytes plus the chunks, but it is written
    // big-endian.
    return Bytes().text ("FORM").u32be (uint32_t (chunks.size() + 4)).text (formType).append (chunks);
}

ReferenceDecoding decodeWithSndfile (const std::string& path)
{
    ReferenceDecoding decoding;
    SF_INFO info {};
    SNDFILE* file = sf_open (path.c_str(), SFM_READ, &info);
    // A file libsndfile cannot open yields the default result, with opened false and nothing
    // decoded.
    if (file == nullptr)
        return decoding;

    std::vector<float> interleaved (size_t (info.frames) * size_t (info.channels));
    // The count actually read, which can be below the header's count, is what sizes and fills the
    // planar result.
    const sf_count_t frames = sf_readf_float (file, interleaved.data(), info.frames);
    sf_close (file);

    decoding.opened = true;
    decoding.frames = uint32_t (frames);
    decoding.channels = unsigned (info.channels);
    decoding.sampleRate = info.samplerate;
    decoding.planar.resize (size_t (frames) * decoding.channels);
    // Transposes to planar: with 2 channels, interleaved[3] is frame 1 of channel 1 and lands at
    // planar[frames + 1].
    for (size_t frame = 0; frame < size_t (frames); ++frame)
        for (size_t channel = 0; channel < decoding.channels; ++channel)
            decoding.planar[channel * size_t (frames) + frame] = interleaved[frame * decoding.channels + channel];
    return decoding;
}

bool writeWithSndfile (const std::string& path, int format, unsigned channels, int sampleRate, const std::vector<float>& planar)
{
    SF_INFO info {};
    info.channels = int (channels);
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* file = sf_open (path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;

    // planar holds one channel after another, so the frame count is its size divided by the
    // channel count.
    const size_t frames = planar.size() / channels;
    std::vector<float> interleaved (planar.size());
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < channels; ++channel)
            interleaved[frame * channels + channel] = planar[channel * frames + frame];

    // Close runs even after a short write; success needs every frame written and a clean close.
    const bool complete = sf_writef_float (file, interleaved.data(), sf_count_t (frames)) == sf_count_t (frames);
    return sf_close (file) == 0 && complete;
}

std::vector<float> testSignal (uint32_t frames, unsigned channels)
{
    std::vector<float> planar (size_t (frames) * channels);
    uint32_t state = 12345;
    for (size_t i = 0; i < planar.size(); ++i)
    {
        // A linear congruential step on unsigned 32-bit state wraps modulo 2^32, so every run
        // yields the same sequence.
        state = state * 1664525u + 1013904223u;
        // Read as signed, the state lies in [-2^31, 2^31), and scaling by 2^-31 maps it into [-1,
        // 1).
        planar[i] = float (int32_t (state)) * 0x1p-31f;
    }
    // Forces the extremes into every signal, and the size check protects a single-sample signal.
    planar[0] = -1.0f;
    if (planar.size() > 1)
        planar[1] = 0.999f;
    return planar;
}
