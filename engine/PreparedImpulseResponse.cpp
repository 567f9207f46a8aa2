/*
 * Turns an audio file, or channel 0 already in memory, into a normalised response at the engine's
 * rate. The path overload reads the header, checks the sizes and rate it announces, then reads the
 * samples and passes channel 0 to the in-memory overload. That overload checks the samples, copies
 * or resamples them into a pool block, and normalises them. Both overloads begin with clear(), so
 * a refusal at any step leaves no response, with length 0 and rate 0.
 */
#include "engine/PreparedImpulseResponse.h"

#include "dsp/audiofile/AudioFile.h"
#include "dsp/audiofile/AudioFileHeader.h"
#include "platform/resample/ResampleImpulseResponse.h"

#include <algorithm>
#include <cmath>
#include <new>

PreparedImpulseResponse::Refusal PreparedImpulseResponse::prepare (const char* path, double engineRate)
{
    clear();

    // The header first: the sizes it announces decide whether the samples may be read at all.
    AudioFile file;
    if (file.read (path, 0, maximumFrames, true) != AudioFile::ok)
        return Refusal::unreadable;
    if (file.channelCount() == 0 || file.frameCount() == 0 || file.frameCount() < file.channelCount())
        return Refusal::empty;
    if (file.sampleRate() < minimumRate || file.sampleRate() > maximumRate)
        return Refusal::rateOutOfRange;
    // Worked in 64 bits so the product cannot wrap: 20000 frames of 8 channels at 4 bytes is
    // 640000 bytes, far under the 67108864-byte limit.
    const int64_t readBytes = int64_t (file.frameCount()) * file.channelCount()
                            * int64_t (AudioFileHeader::bytesPerSample (file.bitsPerSample()));
    if (readBytes > maximumReadBytes)
        return Refusal::tooLarge;

    if (file.read (path, 0, maximumFrames, false) != AudioFile::ok)
        return Refusal::unreadable;
    // Checked again on the full read's own counts, since those, not the header's, size the samples
    // used below.
    if (file.channelCount() == 0 || file.frameCount() == 0 || file.frameCount() < file.channelCount())
        return Refusal::empty;

    const float* channel0 = file.channelData (0, false);
    if (channel0 == nullptr)
        return Refusal::unreadable;
    // Only channel 0 is kept; all further checks and preparation belong to the in-memory overload.
    return prepare (channel0, file.frameCount(), file.sampleRate(), engineRate);
}

PreparedImpulseResponse::Refusal PreparedImpulseResponse::prepare (const float* channel0, uint32_t frames,
                                                                   int32_t fileRate, double engineRate)
{
    clear();

    // Tested before silence, so a file holding NaN is refused as notFinite, not as silent.
    if (! std::all_of (channel0, channel0 + frames, [] (float x) { return std::isfinite (x); }))
        return Refusal::notFinite;
    if (std::all_of (channel0, channel0 + frames, [] (float x) { return x == 0.0f; }))
        return Refusal::silent;

    const int n = int (frames);
    // The comparison truncates engineRate, so 48000.0 matches a 48000 Hz file and no resampling is
    // done.
    if (engineRate <= atFileRate || fileRate == int32_t (engineRate))
    {
        resizeSamples (n);
        std::copy (channel0, channel0 + n, samples.get());
        length = n;
    }
    else
    {
        const float ratio = float (engineRate) / float (fileRate);
        const float product = float (n) * ratio;
        // For example, 20000 frames taken from 44100 Hz to 192000 Hz give a product of 87074.8, so
        // out is 87075; longer results are capped at maximumLength.
        const int out = product < float (maximumLength) ? int (product) + 1 : maximumLength;
        resizeSamples (out);
        resampleImpulseResponse (channel0, n, samples.get(), out, double (fileRate), engineRate);
        const float inverseRatio = 1.0f / ratio;
        for (int i = 0; i < out; ++i)
            samples.get()[i] *= inverseRatio;
        length = out;
    }

    // Normalisation can still fail on resampled data whose sum is 0 or not finite; the response is
    // then dropped and refused as silent.
    if (! normalise (samples.get(), length))
    {
        resizeSamples (0);
        length = 0;
        return Refusal::silent;
    }
    rate = engineRate <= atFileRate ? fileRate : int32_t (engineRate);
    return Refusal::none;
}

void PreparedImpulseResponse::resizeSamples (int count)
{
    samples = count > 0 ? SpectrumMemoryPool::take (static_cast<std::size_t> (count)) : SpectrumMemoryPool::Block {};
    if (count > 0 && samples == nullptr)
        throw std::bad_alloc();
}

void PreparedImpulseResponse::clear()
{
    resizeSamples (0);
    length = 0;
    rate = 0;
}

void PreparedImpulseResponse::copyFrom (const PreparedImpulseResponse& other)
{
    if (&other == this)
        return;
    resizeSamples (other.length);
    // The self-copy test above is needed, because resizeSamples replaces this block before the
    // copy reads from it.
    std::copy (other.samples.get(), other.samples.get() + other.length, samples.get());
    length = other.length;
    rate = other.rate;
}

bool PreparedImpulseResponse::normalise (float* response, int count) noexcept
{
    const float* begin = response;
    const float* end = response + count;

    // First occurrences of the extremes; a single sample counts as both at index 0.
    const auto maxIndex = std::max_element (begin, end) - begin;
    const auto minIndex = std::min_element (begin, end) - begin;

    // In double: a float sum of loud samples could overflow, and a tiny one must not become 0.
    double sum = 0.0;
    for (const float* sample = begin; sample != end; ++sample)
        sum += std::abs (double (*sample));
    if (! (sum > 0.0) || ! std::isfinite (sum))
        return false;

    // For {-1, 0.5} the minimum comes first, so the scale is -4/1.5 and the result is {2.667,
    // -1.333}, with an absolute sum of 4.
    const double scale = (minIndex < maxIndex ? -4.0 : 4.0) / sum;
    for (int i = 0; i < count; ++i)
        response[i] = float (double (response[i]) * scale);
    return true;
}

const char* PreparedImpulseResponse::describe (Refusal refusal) noexcept
{
    switch (refusal)
    {
        case Refusal::none:
            return "";
        case Refusal::empty:
        case Refusal::silent:
            return " is empty";
        case Refusal::unreadable:
        case Refusal::rateOutOfRange:
        case Refusal::tooLarge:
        case Refusal::notFinite:
            break;
    }
    // Only empty and silent get their own text; every other refusal, and any value outside the
    // enum, gets the format message.
    return " is not a valid audio format";
}
