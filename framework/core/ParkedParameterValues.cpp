#include "framework/core/ParkedParameterValues.h"

#include <algorithm>

ParkedParameterValues::ParkedParameterValues (int size)
    : count (std::max (size, 0)),
      parked (std::make_unique<std::atomic<bool>[]> (static_cast<size_t> (count))),
      values (std::make_unique<std::atomic<float>[]> (static_cast<size_t> (count))),
      arrivals (std::make_unique<std::atomic<uint32_t>[]> (static_cast<size_t> (count))),
      collected (std::make_unique<Collected[]> (static_cast<size_t> (count)))
{
}

void ParkedParameterValues::park (int index, float value) noexcept
{
    if (index < 0 || index >= count)
        return;
    values[index].store (value, std::memory_order_relaxed);
    // One thread parks: the count needs no locked increment.
    const uint32_t arrival = lastArrival.load (std::memory_order_relaxed) + 1;
    lastArrival.store (arrival, std::memory_order_relaxed);
    arrivals[index].store (arrival, std::memory_order_relaxed);
    parked[index].store (true, std::memory_order_release);
    anyParked.store (true, std::memory_order_release);
}

void ParkedParameterValues::forget (int index) noexcept
{
    if (index >= 0 && index < count)
        parked[index].store (false, std::memory_order_relaxed);
}

void ParkedParameterValues::clear() noexcept
{
    take ([] (int, float) {});
}

int ParkedParameterValues::collectInArrivalOrder() noexcept
{
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (parked[i].exchange (false, std::memory_order_acquire))
            collected[found++] = { arrivals[i].load (std::memory_order_relaxed), i, values[i].load (std::memory_order_relaxed) };

    // Arrival numbers wrap around: what counts is the distance between two of them.
    std::sort (collected.get(), collected.get() + found, [] (const Collected& a, const Collected& b) {
        return static_cast<int32_t> (a.arrival - b.arrival) < 0;
    });
    return found;
}
