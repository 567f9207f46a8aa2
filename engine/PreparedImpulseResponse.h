#pragma once

#include "dsp/convolution/SpectrumMemoryPool.h"

#include <cstdint>

/**
    A cabinet impulse response read from an audio file and made ready for the engine's sample
    rate: channel 0 of at most maximumFrames frames, resampled when the file's rate differs from
    the engine's, and normalised to an absolute sum of 4 with its largest positive excursion not
    after its largest negative one.

    The engine's metadata check and its loader both go through prepare(), so that a file the
    check accepts is exactly a file the loader can play. Files that would give no usable response
    are refused with the reason: unreadable (also anything but a regular file), empty, a sample
    rate outside minimumRate..maximumRate, more than maximumReadBytes to read, silent or holding a
    non-finite sample.

    @code
        PreparedImpulseResponse response;
        if (response.prepare (path, 48000.0) == PreparedImpulseResponse::Refusal::none)
            cabinet.setImpulseResponse (response.getSamples(), response.getLength());
    @endcode

    Runs on the main thread; a lack of memory for the response throws std::bad_alloc.
*/
class PreparedImpulseResponse
{
public:
    enum class Refusal
    {
        none,
        unreadable,     ///< missing, not a regular file, not WAV or AIFF/AIFC, or cut short
        empty,          ///< no channels, no frames, or fewer frames than channels
        rateOutOfRange, ///< file rate outside minimumRate..maximumRate
        tooLarge,       ///< all channels of the frames read would exceed maximumReadBytes
        silent,         ///< every sample of channel 0 is zero
        notFinite       ///< channel 0 holds a NaN or an infinity
    };

    static constexpr uint32_t maximumFrames = 20000;
    static constexpr int32_t minimumRate = 8000;
    static constexpr int32_t maximumRate = 768000;
    static constexpr int64_t maximumReadBytes = int64_t (64) << 20;
    /** Room for 20000 frames at 44100 Hz taken to 192000 Hz (87075 samples), and then some. */
    static constexpr int maximumLength = 131072;

    /** For prepare: keep the file's own rate (no resampling). */
    static constexpr double atFileRate = 0.0;

    /** Reads the file at path for an engine running at engineRate (or atFileRate); on refusal
        the response is empty. */
    Refusal prepare (const char* path, double engineRate);

    /** As prepare, from channel 0 already in memory at sourceRate (a response kept at its file's
        rate, made ready again for a new engine rate without reading the file). */
    Refusal prepare (const float* channel0, uint32_t frames, int32_t sourceRate, double engineRate);

    /** Holds no response any more. */
    void clear();

    /** Holds the same response as other, sample for sample. */
    void copyFrom (const PreparedImpulseResponse& other);

    const float* getSamples() const noexcept { return samples.get(); }
    int getLength() const noexcept { return length; }
    /** The rate of the samples held: the engine's, or the file's when kept at it. */
    int32_t getRate() const noexcept { return rate; }

    /** The text that follows "File: " and the path in the check's message for a refusal. */
    static const char* describe (Refusal refusal) noexcept;

    /**
        Scales the samples to an absolute sum of 4, negated when the first minimum comes before
        the first maximum. False, with the samples untouched, when their sum is 0 or not finite.
    */
    static bool normalise (float* response, int count) noexcept;

private:
    /** Room for count zeroed samples; none for 0. */
    void resizeSamples (int count);

    // From the spectrum pool: a resampled response lasts only until its convolvers are built,
    // and the pool's pages are mapped already, where new ones cost a fault each.
    SpectrumMemoryPool::Block samples;
    int length = 0;
    int32_t rate = 0;
};
