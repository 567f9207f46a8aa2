/*
 * Loads WAV, AIFF/AIFC or headerless PCM into one planar float buffer, and writes or appends that
 * buffer as WAV. read picks a header reader from the first four bytes, then readSamples reads the
 * raw interleaved frames and adopt converts them. Every path that replaces the buffer first goes
 * through dropBuffer. dropBuffer clears ready and waits for a reader holding the buffer through
 * channelData to let go. The writers size the file from writerLayout and scale by writerGain.
 */
#include "dsp/audiofile/AudioFile.h"

#include "dsp/audiofile/AiffHeaderReader.h"
#include "dsp/audiofile/AudioFileHeader.h"
#include "dsp/audiofile/ChunkFile.h"
#include "dsp/audiofile/WavHeaderReader.h"
#include "dsp/audiofile/WavWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sched.h>

namespace
{
    // Leaves no half-written file behind.
    int removeFailed (ChunkFile& file, const char* path, int code)
    {
        // The file is closed before it is removed, and the code is returned so that callers can
        // return the call directly.
        file.close();
        std::remove (path);
        return code;
    }
}

void AudioFile::init()
{
    data = nullptr;
    ready.store (false);
    inUse.store (false);
    frames = 0;
    rate = 0;
    mask = 0;
    bits = 0;
    channels = 0;
}

void AudioFile::release()
{
    delete[] data;
    data = nullptr;
}

bool AudioFile::waitUntilReleased() const
{
    // Bounded: a user that never releases the buffer (or the filling thread itself holding it)
    // must not hang the filler.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (inUseWaitMilliseconds);
    // Spins with sched_yield rather than sleeping, checking the steady clock on each pass.
    while (inUse.load())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        sched_yield();
    }
    return true;
}

int AudioFile::dropBuffer()
{
    // Clearing ready first makes new channelData (c, true) calls get null while the filler waits
    // for the current holder.
    const bool wasReady = ready.load();
    ready.store (false);
    if (! waitUntilReleased())
    {
        ready.store (wasReady); // nothing was replaced
        return stillInUse;
    }

    release();
    return ok;
}

int AudioFile::read (const char* path, uint32_t startFrame, uint32_t maxFrames, bool headerOnly)
{
    ChunkFile file (path, "rb");
    if (! file.isOpen())
        return cannotOpen;

    char kind[4];
    if (! file.readBytes (kind, sizeof (kind)))
        return notAudioFile;

    AudioFileHeader header;
    int code = notAudioFile;
    // Any first four bytes other than FORM or RIFF leave the code at notAudioFile.
    if (std::memcmp (kind, "FORM", 4) == 0)
        code = AiffHeaderReader::read (file, header);
    else if (std::memcmp (kind, "RIFF", 4) == 0)
        code = WavHeaderReader::read (file, header);

    if (code != ok)
        return code;

    return readSamples (file, header, startFrame, maxFrames, headerOnly);
}

int AudioFile::readSamples (ChunkFile& file, const AudioFileHeader& header, uint32_t startFrame, uint32_t maxFrames, bool headerOnly)
{
    // With framesInFile 1000 and startFrame 900, available is 100; maxFrames 0 takes all 100,
    // maxFrames 50 takes 50, and startFrame 1200 gives 0.
    const uint32_t available = startFrame < header.framesInFile ? header.framesInFile - startFrame : 0;
    const uint32_t count = maxFrames != 0 ? std::min (available, maxFrames) : available;

    // In this case the buffer is freed and ready stays false, yet frameCount reports count, so
    // callers see the format without samples.
    if (count == 0 || headerOnly)
    {
        if (const int code = dropBuffer(); code != ok)
            return code;

        takeFormat (header, count);
        return ok;
    }

    const size_t frameBytes = header.bytesPerFrame();
    if (! file.seek (header.firstFrameOffset + int64_t (startFrame) * int64_t (frameBytes)))
        return chunkError;

    const size_t byteCount = size_t (count) * frameBytes;
    // The size comes from the file's header, so a failed allocation is reported as bufferError
    // instead of throwing.
    std::unique_ptr<unsigned char[]> interleaved (new (std::nothrow) unsigned char[byteCount]);
    if (interleaved == nullptr)
        return bufferError;

    // A short read leaves the previous buffer and ready untouched, because dropBuffer has not run
    // yet.
    if (! file.readBytes (interleaved.get(), byteCount))
        return chunkError;

    return adopt (interleaved.get(), count, header);
}

int AudioFile::adopt (const unsigned char* interleaved, uint32_t frameCount, const AudioFileHeader& header)
{
    // If the buffer stays held, the converted frames are lost; the caller's unique_ptr still frees
    // the raw bytes.
    if (const int code = dropBuffer(); code != ok)
        return code;

    // When allocation fails, data stays null and ready stays false, while the other format fields
    // keep their earlier values.
    data = new (std::nothrow) float[size_t (frameCount) * header.channels];
    if (data == nullptr)
    {
        frames = 0;
        return sampleBufferError;
    }

    header.format.deinterleave (interleaved, frameCount, header.channels, data);

    takeFormat (header, frameCount);
    // ready is set last, so a reader that sees it true also sees the buffer and fields written
    // before it.
    ready.store (true);
    return ok;
}

void AudioFile::takeFormat (const AudioFileHeader& header, uint32_t frameCount)
{
    frames = frameCount;
    rate = header.sampleRate;
    mask = header.channelMask;
    bits = header.bitsPerSample;
    channels = header.channels;
}

int AudioFile::readRaw (const char* path, uint32_t startFrame, uint32_t maxFrames, uint16_t channelCount,
                        uint16_t bitsPerSample, int32_t sampleRate, uint32_t channelMask, bool alternativeCoding,
                        bool bigEndian)
{
    // Zero channels or bits are refused before frameBytes is used as a divisor below.
    if (channelCount == 0 || bitsPerSample == 0)
        return unsupported;

    ChunkFile file (path, "rb");
    if (! file.isOpen())
        return cannotOpen;

    AudioFileHeader header;
    header.channels = channelCount;
    header.bitsPerSample = std::min<uint16_t> (bitsPerSample, 32);
    header.sampleRate = sampleRate;
    header.channelMask = channelMask;
    header.format.bytes = AudioFileHeader::bytesPerSample (header.bitsPerSample);
    header.format.bigEndian = bigEndian;
    header.format.coding = SampleFormat::Coding::signedInteger;
    if (alternativeCoding && header.format.bytes == 1)
        header.format.coding = SampleFormat::Coding::unsignedInteger;
    if (alternativeCoding && header.format.bytes == 4)
        header.format.coding = SampleFormat::Coding::ieeeFloat;

    const int64_t frameBytes = header.bytesPerFrame();
    // A partial trailing frame is ignored: a 10002-byte file with 4-byte frames gives 2500 frames.
    const int64_t framesInFile = std::min<int64_t> (file.length() / frameBytes, UINT32_MAX);
    const uint32_t available = startFrame < framesInFile ? uint32_t (framesInFile - startFrame) : 0;
    const uint32_t count = maxFrames != 0 ? std::min (available, maxFrames) : available;
    if (count == 0)
        return noFrameRead;

    if (! file.seek (int64_t (startFrame) * frameBytes))
        return noFrameRead;

    std::unique_ptr<unsigned char[]> interleaved (new (std::nothrow) unsigned char[size_t (count) * size_t (frameBytes)]);
    if (interleaved == nullptr)
        return bufferError;

    // A file that ends early keeps the frames that did arrive; only none at all is an error.
    const auto arrived = uint32_t (file.readItems (interleaved.get(), size_t (frameBytes), count));
    if (arrived == 0)
        return noFrameRead;

    return adopt (interleaved.get(), arrived, header);
}

WavWriter::Layout AudioFile::writerLayout() const
{
    WavWriter::Layout layout;
    layout.frames = frames;
    layout.channels = channels;
    layout.sampleRate = rate;
    layout.channelMask = mask;
    layout.bytesPerSample = WavWriter::bytesPerSample (bits);
    return layout;
}

double AudioFile::writerGain() const
{
    const float loudest = peak();
    // A peak of 2.0 gives gain 0.5; a peak of 0.8 leaves gain 1.0, so quiet files are never
    // boosted.
    return loudest > 1.0f ? 1.0 / loudest : 1.0;
}

int AudioFile::writeWav (const char* path)
{
    // A record with zero frames may be written while not ready; it yields a header with an empty
    // data chunk.
    if (! ready.load() && frames != 0)
        return notReady;
    if (channels == 0 || rate == 0)
        return unsupported;

    const WavWriter::Layout layout = writerLayout();
    if (frames > WavWriter::maxFrames (layout.blockAlign()))
        return tooLarge;

    ChunkFile file (path, "wb");
    if (! file.isOpen())
        return cannotOpen;

    // After a header write fails, or any later write fails, the partial file is deleted.
    if (! WavWriter::writeHeader (file, layout))
        return removeFailed (file, path, tooLarge);

    if (layout.dataSize() != 0)
    {
        const int64_t written = WavWriter::writeSamples (file, data, layout, writerGain());
        if (written == bufferError)
            return removeFailed (file, path, bufferError);

        const unsigned char pad = 0;
        // A short write counts as failure. An odd data size gets one zero pad byte, as RIFF chunks
        // are word-aligned.
        if (written < frames || (layout.dataSize() % 2 != 0 && ! file.writeBytes (&pad, 1)))
            return removeFailed (file, path, tooLarge);
    }

    // Closing flushes buffered bytes, so a failure here can still mean lost data.
    if (! file.close())
        return removeFailed (file, path, tooLarge);
    return ok;
}

int AudioFile::appendWav (const char* path)
{
    // Unlike writeWav, appending needs a ready buffer even with zero frames.
    if (! ready.load())
        return notReady;
    if (channels == 0 || rate == 0)
        return unsupported;
    ChunkFile file (path, "r+b");
    if (! file.isOpen())
        return cannotOpen;

    uint32_t riffSize = 0;
    // The RIFF size is the little-endian field at offset 4, read now to be rewritten at the end.
    if (! WavHeaderReader::isRiffWave (file) || ! file.seek (4) || ! file.readUInt32 (riffSize, false))
        return notAudioFile;

    const WavWriter::Layout layout = writerLayout();
    const uint32_t blockAlign = layout.blockAlign();

    // The file must hold exactly what the writer would write: 32-bit floats, or 16/24-bit integers.
    WavHeaderReader::FormatChunk format;
    if (! WavHeaderReader::readFormatChunk (file, format))
        return appendMismatch;

    // Each field must equal what writeWav would write for this record; otherwise the old and new
    // samples would not form one stream.
    const bool sameCoding = layout.bytesPerSample == 4 ? format.formatTag == WavHeaderReader::ieeeFloat
                                                       : format.formatTag == WavHeaderReader::integerPcm;
    if (! sameCoding || format.channels != channels || format.sampleRate != uint32_t (rate)
        || format.byteRate != uint32_t (rate) * blockAlign || format.blockAlign != blockAlign
        || (unsigned (format.bitsPerSample) + 7) / 8 != layout.bytesPerSample)
        return appendMismatch;

    uint32_t dataSize = 0;
    if (! file.findChunk ("data", false, dataSize))
        return appendMismatch;

    const int64_t dataStart = file.position();
    const int64_t dataEnd = dataStart + dataSize;
    if (dataEnd > file.length())
        return chunkError;

    // Samples go at the end of the data: a chunk after it would be overwritten.
    if (dataEnd + (dataSize % 2) < file.length())
        return appendMismatch;

    // riffWithoutData is the RIFF size without the data bytes and their pad, so the new size adds
    // back only the new data.
    const int64_t riffWithoutData = int64_t (riffSize) - (dataSize % 2) - dataSize;
    const int64_t room = int64_t (4294967294u) - (int64_t (riffSize) - (dataSize % 2));
    // The remaining room is divided by sample bytes and channels to compare it with the frames to
    // add.
    if (room < 0 || uint64_t (room) / layout.bytesPerSample / channels < frames)
        return tooLarge;

    // Whole frames only: with dataSize 1003 and blockAlign 4, writing starts at byte 1000 and
    // overwrites the 3 stray bytes.
    const uint32_t existingFrames = dataSize / blockAlign;
    if (! file.seek (dataStart + int64_t (existingFrames) * blockAlign))
        return chunkError;

    const int64_t written = WavWriter::writeSamples (file, data, layout, writerGain());
    if (written == bufferError)
        return bufferError;
    if (written < frames)
        return appendShort;

    const uint32_t totalFrames = existingFrames + frames;
    // For example, 250 existing frames plus 100 new ones at blockAlign 4 give a data size of 1400.
    const uint32_t newDataSize = totalFrames * blockAlign;
    const unsigned char pad = 0;
    if (newDataSize % 2 != 0 && ! file.writeBytes (&pad, 1))
        return tooLarge;

    const auto newRiffSize = uint32_t (riffWithoutData + newDataSize + newDataSize % 2);
    if (! (file.seek (4) && file.writeUInt32LE (newRiffSize)))
        return tooLarge;

    uint32_t factSize = 0;
    // The fact chunk's frame count is rewritten only for extensible formats. The seek to the
    // current position lets the stream switch from reading to writing.
    if (format.extensible && file.findChunk ("fact", false, factSize))
        if (! (file.seek (file.position()) && file.writeUInt32LE (totalFrames)))
            return tooLarge;

    // The data size field lies just before dataStart. The close also checks that the buffered
    // writes reached the file.
    if (! (file.seek (dataStart - 4) && file.writeUInt32LE (newDataSize) && file.close()))
        return tooLarge;
    return ok;
}

int AudioFile::allocate (uint32_t frameCount, uint16_t channelCount, uint16_t bitsPerSample, int32_t sampleRate, uint32_t channelMask)
{
    if (channelCount == 0)
        return unsupported;

    // Zero frames leave data null while ready becomes true; channelData then answers null because
    // data is null.
    if (const int code = dropBuffer(); code != ok)
        return code;

    if (frameCount != 0)
    {
        // The trailing () zero-fills the samples.
        data = new (std::nothrow) float[size_t (frameCount) * channelCount]();
        if (data == nullptr)
        {
            frames = 0;
            return sampleBufferError;
        }
    }

    frames = frameCount;
    channels = channelCount;
    bits = bitsPerSample;
    rate = sampleRate;
    mask = channelMask;
    ready.store (true);
    return ok;
}

float* AudioFile::channelData (uint16_t channel, bool markInUse)
{
    if (! markInUse)
    {
        // Read the fields while still holding: once inUse is false the filler may replace them.
        float* const released = ready.load() && channel < channels && data != nullptr ? data + size_t (channel) * frames : nullptr;
        // Releasing needs no earlier hold; the returned pointer is only valid as long as no filler
        // replaces the buffer.
        inUse.store (false);
        return released;
    }

    // inUse is stored before ready is checked, the reverse of dropBuffer's order. With
    // sequentially consistent flags, either this reader sees ready false or the filler sees inUse
    // true.
    if (! inUse.load())
    {
        inUse.store (true);
        if (! ready.load())
        {
            inUse.store (false);
            return nullptr;
        }
    }

    // Only now, with the buffer held, does the channel count belong to the buffer: read earlier,
    // it could still be the count of the file before.
    if (channel >= channels || data == nullptr)
    {
        inUse.store (false);
        return nullptr;
    }
    // Planar layout: channel 1 of a 1000-frame buffer starts at data + 1000.
    return data + size_t (channel) * frames;
}

float AudioFile::peak() const
{
    if (data == nullptr)
        return 0.0f;

    // Over the finite samples: one infinity or NaN must not scale every other sample to silence.
    float loudest = 0.0f;
    // The count covers all channels, since the samples lie back to back.
    const size_t count = size_t (frames) * channels;
    for (size_t i = 0; i < count; ++i)
        if (std::isfinite (data[i]))
            loudest = std::max (loudest, std::fabs (data[i]));
    return loudest;
}
