#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

/**
    A latest-value table through which one thread leaves parameter values for another to take
    over later: parking and taking never wait and never allocate, and a newer value for an index
    replaces the one parked before it, so nothing but superseded values is ever dropped.

    Values are handed over in the order they were parked, a replacing value in its own place:
    where applying one value changes another (one "Solo" turns the other off), the last one
    parked is the one that holds. Each value parked is handed over once at most, also when it
    is parked during a take: a taker that tells the host's echoes from its own values counts on
    it.
*/
class ParkedParameterValues
{
public:
    /** Room for the indices 0 .. count - 1. */
    explicit ParkedParameterValues (int count);

    int getCount() const noexcept { return count; }

    /** Keeps the value for the index; an index out of range is ignored. One thread parks. */
    void park (int index, float value) noexcept;

    /** Drops the value parked for the index, if any; an index out of range is ignored. */
    void forget (int index) noexcept;

    /** Hands each parked value to take (index, value), oldest first, and forgets it. One thread
        takes at a time, and take must not take from this table itself. */
    template <typename Take>
    void take (Take&& taker)
    {
        // A plain load first: the exchange, a locked instruction, only when something was parked.
        if (! anyParked.load (std::memory_order_relaxed) || ! anyParked.exchange (false, std::memory_order_acquire))
            return;
        const int found = collectInArrivalOrder();
        for (int n = 0; n < found; ++n)
            taker (collected[n].index, collected[n].value);
    }

    /** Whether take may find a value: false when none was parked since the last take, or when
        one is being parked right now (a later look finds it). */
    bool mayHoldValues() const noexcept { return anyParked.load (std::memory_order_relaxed); }

    /** Forgets every parked value. */
    void clear() noexcept;

private:
    struct Collected
    {
        uint32_t arrival;
        int index;
        float value;
    };

    /** Moves the parked values into collected, sorted by arrival; answers how many. */
    int collectInArrivalOrder() noexcept;

    int count;
    /** Per index, the arrival number (never 0) in the high half and the value's bits in the low
        one, or 0 when nothing is parked: one exchange takes a value with its arrival. */
    std::unique_ptr<std::atomic<uint64_t>[]> slots;
    std::unique_ptr<Collected[]> collected;   // the taker's own
    std::atomic<uint32_t> lastArrival { 0 };
    std::atomic<bool> anyParked { false };
};
