#pragma once

#include <atomic>
#include <memory>

/**
    A latest-value table through which one thread leaves parameter values for another to take
    over later: parking and taking never wait and never allocate, and a newer value for an index
    replaces the one parked before it, so nothing but superseded values is ever dropped.
*/
class ParkedParameterValues
{
public:
    /** Room for the indices 0 .. count - 1. */
    explicit ParkedParameterValues (int count);

    int getCount() const noexcept { return count; }

    /** Keeps the value for the index; an index out of range is ignored. */
    void park (int index, float value) noexcept;

    /** Hands each parked value, lowest index first, to take (index, value) and forgets it. */
    template <typename Take>
    void take (Take&& taker)
    {
        if (! anyParked.exchange (false, std::memory_order_acquire))
            return;
        for (int i = 0; i < count; ++i)
            if (parked[i].exchange (false, std::memory_order_acquire))
                taker (i, values[i].load (std::memory_order_relaxed));
    }

    /** Forgets every parked value. */
    void clear() noexcept;

private:
    int count;
    std::unique_ptr<std::atomic<bool>[]> parked;
    std::unique_ptr<std::atomic<float>[]> values;
    std::atomic<bool> anyParked { false };
};
