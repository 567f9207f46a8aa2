#pragma once

#include "containers/HeapBlock.h"
#include "dsp/delay/SampleCount.h"
#include "platform/memory/AlignedMemory.h"
#include "platform/memory/StreamingStores.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/**
    Whole-sample delay over a circular buffer whose capacity doubles when a longer delay is set.

    The line has no processing of its own: per sample its user writes the input at the write
    position, reads the delayed sample at the read position (write - delay, so a delay of 0
    reads the sample just written) and advances both:

    @code
    line.write(x);
    const float y = line.readDelayed();
    line.advance();
    @endcode

    Setting a delay that does not fit allocates, so it belongs to setup or to a thread that is
    not processing; a delay that fits only moves the read position.
*/
template <typename T>
class DelayLine
{
public:
    enum Unit
    {
        samples = 0,
        milliseconds = 1,
        seconds = 2
    };

    /** A line of delay samples in a buffer of twice that; below one sample, a one-sample buffer. */
    DelayLine(float sampleRate, int delay)
        : rate(sampleRate),
          delayInSamples(limitedDelay(delay)),
          buffer(delayInSamples > 0 ? 2 * std::int64_t(delayInSamples) : 1),
          writePosition(delayInSamples)
    {
        // The allocator hands out large zeroed blocks as pages not yet mapped: mapped and written
        // here, so that the audio thread does not wait for the system as it first writes the line.
        mapPagesAtOnce(buffer.data, bufferBytes());
        writeEachPage(buffer.data, bufferBytes());
    }

    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    virtual ~DelayLine() = default;

    /** Silences the line: the buffer is zeroed and the positions start again. */
    virtual void reset()
    {
        // A line that took nothing since it was zeroed is silent already: the audio thread resets
        // lines whenever processing starts again, and clearing a second of samples takes a while.
        if (anyWritten)
            std::memset(static_cast<void*>(buffer.data), 0, bufferBytes());
        anyWritten = false;
        readPosition = 0;
        writePosition = delayInSamples;
    }

    /** Takes the other line's positions and its whole buffer; both lines have one capacity. */
    virtual void copyState(const DelayLine& other)
    {
        if (other.buffer.capacity != buffer.capacity)
        {
            copyRecentInputs(other);
            return;
        }
        std::memcpy(static_cast<void*>(buffer.data), other.buffer.data, bufferBytes());
        anyWritten = other.anyWritten;
        readPosition = other.readPosition;
        writePosition = other.writePosition;
    }

    /**
        Gives this line the other line's most recent inputs, as many as its own delay reaches
        back, so that it goes on with the other's past; its own positions stay.
    */
    void copyRecentInputs(const DelayLine& other)
    {
        const std::int64_t count = std::min<std::int64_t>(delayInSamples, other.buffer.capacity);
        anyWritten = anyWritten || count > 0;
        std::int64_t to = writePosition;
        std::int64_t from = other.writePosition;
        for (std::int64_t i = 0; i < count; ++i)
        {
            to = (to == 0 ? buffer.capacity : to) - 1;
            from = (from == 0 ? other.buffer.capacity : from) - 1;
            buffer.data[to] = other.buffer.data[from];
        }
    }

    /**
        Grows the buffer, where it is shorter, so that it holds the delay plus a run of count
        samples written before they are read back: a block user may then write a whole run first.
        The delayed signal restarts from silence when it grows. May allocate.
    */
    void reserveRun(int count)
    {
        const int delay = delayInSamples;
        if (static_cast<std::int64_t>(delay) + count > buffer.capacity)
        {
            applyDelay(delay + count);
            applyDelay(delay);
        }
    }

    /**
        Sets the buffer to exactly the delay plus a run of count samples (at least one), growing or
        shrinking it, for a block user that needs no more: a buffer walked through cyclically costs
        cache for all of it. Silences the line when the size changes. May allocate.
    */
    void fitRun(int count)
    {
        const std::int64_t capacity = static_cast<std::int64_t>(delayInSamples) + std::max(count, 1);
        if (capacity == buffer.capacity)
            return;
        buffer.resize(capacity);
        std::memset(static_cast<void*>(buffer.data), 0, bufferBytes());
        anyWritten = false;
        readPosition = 0;
        writePosition = delayInSamples;
    }

    /** Sets the delay in samples (truncated), milliseconds or seconds (rounded); other units give 0. */
    void setDelay(int unit, float amount)
    {
        switch (unit)
        {
            case samples: applyDelay(SampleCount::truncated(amount)); break;
            case milliseconds: applyDelay(SampleCount::rounded(rate * amount / 1000.0f)); break;
            case seconds: applyDelay(SampleCount::rounded(rate * amount)); break;
            default: applyDelay(0); break;
        }
    }

    /** Changes the rate keeping the delay's duration; a rate that is not positive is ignored. */
    void setSampleRate(float newRate)
    {
        if (newRate == rate || !(newRate > 0.0f) || !std::isfinite(newRate))
            return;
        // A line built without a usable rate has no duration to keep.
        if (rate > 0.0f && std::isfinite(rate))
            applyDelay(SampleCount::rounded(getDelayInMilliseconds() * newRate / 1000.0f));
        rate = newRate;
    }

    float getSampleRate() const { return rate; }
    int getDelay() const { return delayInSamples; }
    float getDelayInMilliseconds() const
    {
        return static_cast<float>(std::int64_t(delayInSamples) * 1000) / rate;
    }
    int getCapacity() const { return static_cast<int>(buffer.capacity); }
    int getReadPosition() const { return readPosition; }
    int getWritePosition() const { return writePosition; }

    void write(T input)
    {
        buffer.data[writePosition] = input;
        anyWritten = true;
    }
    T readDelayed() const { return buffer.data[readPosition]; }

    void advance()
    {
        if (++readPosition == buffer.capacity)
            readPosition = 0;
        if (++writePosition == buffer.capacity)
            writePosition = 0;
    }

    //==============================================================================
    // Block access, for users that process a run of samples stage by stage: per stage they take
    // the delayed samples of the whole run, write the run's inputs and advance by its length.

    /**
        The count samples from the write position plus offset on (a negative offset reaches
        back): a pointer into the buffer where they lie in one piece, else their copy in scratch.
        The offset lies in -capacity .. capacity - 1 and count is at most the capacity.
    */
    const T* span(int offset, int count, T* scratch) const
    {
        const int capacity = static_cast<int>(buffer.capacity);
        const int start = wrapped(writePosition + offset + (writePosition + offset < 0 ? capacity : 0));
        const int first = capacity - start;
        if (count <= first)
            return buffer.data + start;
        std::memcpy(scratch, buffer.data + start, sizeof(T) * static_cast<std::size_t>(first));
        std::memcpy(scratch + first, buffer.data, sizeof(T) * static_cast<std::size_t>(count - first));
        return scratch;
    }

    /**
        Writes count samples from the write position on, as count single writes each followed
        by an advance would leave the buffer (past the capacity only the last ones remain). The
        positions stay: advance(count) moves them.
    */
    void writeBlock(const T* values, int count)
    {
        writeBlockWith(values, count, [](T* to, const T* from, int n)
                       { std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<std::size_t>(n)); });
    }

    /**
        Where a stage computes the count samples it writes next: the buffer at the write position
        where they fit in one piece, else scratch; commitBlock then puts them in place.
    */
    T* blockToWrite(int count, T* scratch)
    {
        anyWritten = true;
        return writePosition + count <= buffer.capacity ? buffer.data + writePosition : scratch;
    }

    /** Completes a write into blockToWrite's answer: copied in only where that was the scratch. */
    void commitBlock(const T* written, int count)
    {
        if (written != buffer.data + writePosition)
            writeBlock(written, count);
    }

    /**
        The block form for no delay with the input itself as the output: the line takes the
        input, so that a delay set later has the recent signal to play. Output may be input.
        Nothing reads those samples until a delay is set, so they go past the caches (a second
        of them would only push out what the block reads): the thread that runs the line calls
        fenceStreamingStores() before its block ends.
    */
    void passThrough(const T* input, T* output, int count)
    {
        writeBlockWith(input, count, [](T* to, const T* from, int n) { copyPastCaches(to, from, n); });
        if (output != input)
            std::memmove(output, input, sizeof(T) * static_cast<std::size_t>(count));
        advance(count);
    }

    /** Moves both positions on by count samples. */
    void advance(int count)
    {
        readPosition = wrapped(readPosition + count);
        writePosition = wrapped(writePosition + count);
    }

    /**
        The block form of write, readDelayed and advance for count samples: output[i] =
        combine(delayed sample, input[i]). Each piece between two wraps of the buffer is written
        whole before it is read, which gives the per-sample order's result as long as a piece
        holds no more than capacity - delay samples. Output may be input.
    */
    template <typename Combine>
    void processBlock(const T* input, T* output, int count, Combine&& combine)
    {
        const int capacity = static_cast<int>(buffer.capacity);
        anyWritten = anyWritten || count > 0;
        while (count > 0)
        {
            const int piece = std::min({count, capacity - writePosition, capacity - readPosition, capacity - delayInSamples});
            std::memcpy(static_cast<void*>(buffer.data + writePosition), input, sizeof(T) * static_cast<std::size_t>(piece));
            // Undelayed, the samples just written are the input's own bits: reading them back
            // from the line would wait on the stores that put them there.
            const T* delayed = readPosition == writePosition ? input : buffer.data + readPosition;
            for (int i = 0; i < piece; ++i)
                output[i] = combine(delayed[i], input[i]);
            readPosition = readPosition + piece == capacity ? 0 : readPosition + piece;
            writePosition = writePosition + piece == capacity ? 0 : writePosition + piece;
            input += piece;
            output += piece;
            count -= piece;
        }
    }

    /**
        Reads between whole samples, before the next input is written: delay 1 is the input
        written last, and a fraction leans toward the older neighbour. The delay lies in
        0 .. capacity - 1; the caller keeps it there.
    */
    T readFractional(float delay) const
    {
        const int whole = static_cast<int>(delay);
        int position = writePosition - whole;
        if (position < 0)
            position += static_cast<int>(buffer.capacity);
        const int older = (position == 0 ? static_cast<int>(buffer.capacity) : position) - 1;
        const T newer = buffer.data[position];
        return newer + (delay - static_cast<float>(whole)) * (buffer.data[older] - newer);
    }

private:
    /** Sets the delay, doubling the capacity past it when it does not fit. */
    void applyDelay(int newDelay)
    {
        newDelay = limitedDelay(newDelay);
        if (newDelay >= buffer.capacity)
        {
            std::int64_t capacity = buffer.capacity;
            while (capacity <= newDelay)
                capacity *= 2;
            // Grown in place, so a failed allocation leaves the line as it was; then silenced:
            // what was delayed starts again from silence.
            buffer.resize(capacity);
            std::memset(static_cast<void*>(buffer.data), 0, bufferBytes());
            anyWritten = false;
            readPosition = 0;
            writePosition = delayInSamples;
        }
        readPosition = writePosition - newDelay;
        if (readPosition < 0)
            readPosition += static_cast<int>(buffer.capacity);
        delayInSamples = newDelay;
    }

    std::size_t bufferBytes() const { return sizeof(T) * static_cast<std::size_t>(buffer.capacity); }

    /** writeBlock's placing of the samples, each piece between two wraps copied by copy(to, from, count). */
    template <typename Copy>
    void writeBlockWith(const T* values, int count, Copy&& copy)
    {
        const int capacity = static_cast<int>(buffer.capacity);
        const int skipped = count > capacity ? count - capacity : 0;
        const int start = wrapped(writePosition + skipped);
        const int kept = count - skipped;
        const int first = std::min(kept, capacity - start);
        anyWritten = anyWritten || kept > 0;
        copy(buffer.data + start, values + skipped, first);
        if (kept > first)
            copy(buffer.data, values + skipped + first, kept - first);
    }

    /** A position taken back into the buffer; one subtraction covers the common case. */
    int wrapped(int position) const
    {
        const int capacity = static_cast<int>(buffer.capacity);
        if (position >= capacity)
        {
            position -= capacity;
            if (position >= capacity)
                position %= capacity;
        }
        return position;
    }

    static int limitedDelay(int delay)
    {
        if (delay < 0)
            return 0;
        return delay < SampleCount::maximum ? delay : SampleCount::maximum;
    }

    float rate;
    int delayInSamples;
    HeapBlock<T> buffer;
    int readPosition = 0;
    int writePosition;
    bool anyWritten = false;   // since the buffer was last zeroed
};
