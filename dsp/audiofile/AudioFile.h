#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/audiofile/WavWriter.h"

struct AudioFileHeader;
class ChunkFile;

/** Planar single-precision samples read from WAV, AIFF/AIFC or headerless PCM files, and written
    to or appended to WAV files.

    Every operation answers 0 or one of the negative codes below; nothing is thrown. Samples are
    scaled so that full scale is 1; channel c occupies [c x frames, (c + 1) x frames).

    @code
    AudioFile file;
    if (file.read (path, 0, 20000, false) == AudioFile::ok)
        if (const float* left = file.channelData (0, false))
            use (left, file.frameCount());
    @endcode

    One thread may fill the buffer while another reads it: the reader marks it in use through
    channelData (c, true) and releases it with channelData (c, false); the filler first clears
    ready, then waits for the release before it frees or replaces the buffer. It waits at most
    inUseWaitMilliseconds: then it answers stillInUse and leaves the record as it was.
*/
class AudioFile
{
public:
    enum Code : int
    {
        ok = 0,
        cannotOpen = -1,          ///< empty path, or the file cannot be opened
        chunkError = -2,          ///< chunk missing or cut short, no channels or bits, data shorter than announced
        noFrameRead = -3,         ///< the raw reader read no frame
        tooLarge = -4,            ///< the data would exceed the 32-bit chunk sizes, or a write came out short
        appendShort = -5,         ///< the appender wrote fewer frames than the record holds
        notAudioFile = -6,        ///< not RIFF/WAVE, FORM/AIFF or FORM/AIFC
        unsupported = -7,         ///< coding, sample size, channel count or sample rate not supported
        appendMismatch = -8,      ///< the file to extend does not match the record, or cannot be extended
        notReady = -9,            ///< the record's buffer is not ready
        bufferError = -10,        ///< no buffer for the raw file data or the converted samples
        sampleBufferError = -11,  ///< no buffer for the float samples; frames becomes 0
        stillInUse = -12          ///< the buffer stayed in use for longer than inUseWaitMilliseconds
    };

    /** How long a filler waits for a user to release the buffer before it gives up. */
    static constexpr int inUseWaitMilliseconds = 1000;

    AudioFile() { init(); }
    ~AudioFile() { release(); }

    AudioFile (const AudioFile&) = delete;
    AudioFile& operator= (const AudioFile&) = delete;

    /** Every field zero, no buffer, both flags false. */
    void init();
    /** Frees the buffer. */
    void release();

    /** Reads a WAV or AIFF/AIFC file from startFrame on, at most maxFrames frames (0: all);
        with headerOnly the format is read and no samples. */
    int read (const char* path, uint32_t startFrame, uint32_t maxFrames, bool headerOnly);

    /** Reads headerless PCM whose format the caller gives. 1-byte samples are signed, or offset
        binary with alternativeCoding; 4-byte samples are integers, or floats with alternativeCoding. */
    int readRaw (const char* path, uint32_t startFrame, uint32_t maxFrames, uint16_t channels,
                 uint16_t bitsPerSample, int32_t sampleRate, uint32_t channelMask, bool alternativeCoding,
                 bool bigEndian);

    /** Writes the samples as a new WAV file (16 or 24-bit integers, or 32-bit floats), scaled
        down so that the loudest is full scale when any is above it. */
    int writeWav (const char* path);

    /** Appends the samples to a WAV file of the same format, written the same way as writeWav. */
    int appendWav (const char* path);

    /** Replaces the buffer by frames x channels zeroed samples. */
    int allocate (uint32_t frames, uint16_t channels, uint16_t bitsPerSample, int32_t sampleRate, uint32_t channelMask);

    /** The samples of one channel, or null when the channel does not exist or the buffer is not
        ready. markInUse true holds the buffer until a call with markInUse false. */
    float* channelData (uint16_t channel, bool markInUse);

    /** The largest magnitude of the finite samples, 0 for none. */
    float peak() const;

    uint32_t frameCount() const { return frames; }
    int32_t sampleRate() const { return rate; }
    uint16_t bitsPerSample() const { return bits; }
    uint16_t channelCount() const { return channels; }
    uint32_t channelMask() const { return mask; }

private:
    float* data = nullptr;
    // Written by the filling thread, read by the thread that holds a channel pointer (and the
    // other way round for inUse): sequentially consistent, so neither misses the other's store.
    std::atomic<bool> ready { false };
    std::atomic<bool> inUse { false };
    uint32_t frames = 0;
    int32_t rate = 0;
    uint32_t mask = 0;
    uint16_t bits = 0;
    uint16_t channels = 0;

    int readSamples (ChunkFile& file, const AudioFileHeader& header, uint32_t startFrame, uint32_t maxFrames, bool headerOnly);
    int adopt (const unsigned char* interleaved, uint32_t frameCount, const AudioFileHeader& header);
    void takeFormat (const AudioFileHeader& header, uint32_t frameCount);
    int dropBuffer();
    bool waitUntilReleased() const;
    WavWriter::Layout writerLayout() const;
    double writerGain() const;
};
