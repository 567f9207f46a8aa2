#include "framework/core/ParkedParameterValues.h"

#include <algorithm>

ParkedParameterValues::ParkedParameterValues (int size)
    : count (std::max (size, 0)),
      parked (std::make_unique<std::atomic<bool>[]> (static_cast<size_t> (count))),
      values (std::make_unique<std::atomic<float>[]> (static_cast<size_t> (count)))
{
}

void ParkedParameterValues::park (int index, float value) noexcept
{
    if (index < 0 || index >= count)
        return;
    values[index].store (value, std::memory_order_relaxed);
    parked[index].store (true, std::memory_order_release);
    anyParked.store (true, std::memory_order_release);
}

void ParkedParameterValues::clear() noexcept
{
    take ([] (int, float) {});
}
