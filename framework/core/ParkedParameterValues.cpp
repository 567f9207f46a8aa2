/*
 * Packs each parked value with a running arrival number into one 64-bit atomic per index. Taking
 * exchanges every slot with 0 and sorts what it found by arrival, so the taker sees the values in
 * parking order and each one once.
 */
#include "framework/core/ParkedParameterValues.h"

#include <algorithm>
#include <bit>

ParkedParameterValues::ParkedParameterValues (int size)
    : count (std::max (size, 0)),
      slots (std::make_unique<std::atomic<uint64_t>[]> (static_cast<size_t> (count))),
      collected (std::make_unique<Collected[]> (static_cast<size_t> (count)))
{
}

void ParkedParameterValues::park (int index, float value) noexcept
{
    if (index < 0 || index >= count)
        return;
    // One thread parks: the count needs no locked increment. 0 marks an empty slot.
    uint32_t arrival = lastArrival.load (std::memory_order_relaxed) + 1;
    // Skips 0 on wrap-around: after 4294967295 comes 1. A parked 0.0f, whose bits are all zero,
    // therefore still leaves its slot nonzero.
    arrival += arrival == 0 ? 1 : 0;
    lastArrival.store (arrival, std::memory_order_relaxed);
    slots[index].store (static_cast<uint64_t> (arrival) << 32 | std::bit_cast<uint32_t> (value), std::memory_order_release);
    // Stored after the slot, so a taker whose acquire exchange sees true also sees the slot.
    anyParked.store (true, std::memory_order_release);
}

void ParkedParameterValues::forget (int index) noexcept
{
    if (index >= 0 && index < count)
        slots[index].store (0, std::memory_order_relaxed);
}

void ParkedParameterValues::clear() noexcept
{
    // A taker that discards, so clearing empties every slot with the same exchange and resets the
    // flag.
    take ([] (int, float) {});
}

int ParkedParameterValues::collectInArrivalOrder() noexcept
{
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        // Takes and empties in one step: a value parked meanwhile lands either in this take or in
        // the slot for the next one, never both.
        const uint64_t slot = slots[i].exchange (0, std::memory_order_acquire);
        if (slot != 0)
            collected[found++] = { static_cast<uint32_t> (slot >> 32), i, std::bit_cast<float> (static_cast<uint32_t> (slot)) };
    }

    // Arrival numbers wrap around: what counts is the distance between two of them.
    std::sort (collected.get(), collected.get() + found, [] (const Collected& a, const Collected& b) {
        // Example: arrival 1 against 4294967295 gives a signed difference of 2, so 1 sorts after
        // it as the newer.
        return static_cast<int32_t> (a.arrival - b.arrival) < 0;
    });
    return found;
}
