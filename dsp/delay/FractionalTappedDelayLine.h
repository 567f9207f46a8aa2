#pragma once

#include "dsp/delay/DelayLine.h"
#include "platform/memory/AlignedMemory.h"

#include <cstring>
#include <new>

/**
    A delay line read at any number of fractional delays (taps), each interpolated linearly and
    weighted; the output is the sum of the taps. Early reflections are built from it.

    @code
    FractionalTappedDelayLine<float> reflections(44100, 44100.0f);
    reflections.addTap(868.77f, 0.51f);   // setup: may allocate past 16 taps
    const float y = reflections.processSample(x);
    @endcode
*/
template <typename T>
class FractionalTappedDelayLine
{
public:
    FractionalTappedDelayLine(int maximumDelay, float sampleRate)
        : line(sampleRate, maximumDelay)
    {
    }

    FractionalTappedDelayLine(const FractionalTappedDelayLine&) = delete;
    FractionalTappedDelayLine& operator=(const FractionalTappedDelayLine&) = delete;

    virtual ~FractionalTappedDelayLine() = default;

    /** Adds a tap of a delay in samples; the tap arrays double when full. */
    void addTap(float delay, float gain)
    {
        if (tapCount == tapCapacity)
        {
            delays = grown(delays);
            gains = grown(gains);
            tapCapacity *= 2;
        }
        delays[tapCount] = readableDelay(delay);
        gains[tapCount] = gain;
        ++tapCount;
    }

    /** Moves a tap, for instance to keep its time at a new sample rate. */
    void setTapDelay(int index, float delay) { delays[index] = readableDelay(delay); }

    int getTapCount() const { return tapCount; }
    int getTapCapacity() const { return tapCapacity; }
    float getTapDelay(int index) const { return delays[index]; }
    float getTapGain(int index) const { return gains[index]; }

    /** The taps are read before x enters the line, so a delay of 1 is the previous input. */
    T processSample(T x)
    {
        T sum = T(0);
        for (int j = 0; j < tapCount; ++j)
            sum += line.readFractional(delays[j]) * static_cast<T>(gains[j]);
        line.write(x);
        line.advance();
        return sum;
    }

    DelayLine<T>& getLine() { return line; }
    const DelayLine<T>& getLine() const { return line; }

private:
    // Keeps every read inside the buffer, which never shrinks.
    float readableDelay(float delay) const
    {
        const float longest = static_cast<float>(line.getCapacity() - 1);
        if (!(delay > 0.0f))
            return 0.0f;
        return delay < longest ? delay : longest;
    }

    // Twice the room, the taps so far kept and the rest zero.
    AlignedArray<float> grown(const AlignedArray<float>& values) const
    {
        AlignedArray<float> larger = allocated(2 * tapCapacity);
        std::memcpy(larger.get(), values.get(), sizeof(float) * static_cast<std::size_t>(tapCount));
        return larger;
    }

    static AlignedArray<float> allocated(int count)
    {
        AlignedArray<float> values = allocateAligned<float>(static_cast<std::size_t>(count));
        if (!values)
            throw std::bad_alloc();
        return values;
    }

    DelayLine<T> line;
    int tapCapacity = 16;
    AlignedArray<float> delays = allocated(tapCapacity);   // aligned for vector reads
    AlignedArray<float> gains = allocated(tapCapacity);
    int tapCount = 0;
};
