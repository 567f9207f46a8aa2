#include "engine/ParameterApplierGate.h"

#include <thread>

void ParameterApplierGate::enter() noexcept
{
    while (busy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();
}

bool ParameterApplierGate::tryEnter() noexcept
{
    return ! busy.exchange (true, std::memory_order_acquire);
}

void ParameterApplierGate::leave() noexcept
{
    busy.store (false, std::memory_order_release);
}

void ParameterApplierGate::park (int index, float value) noexcept
{
    if (index < 0 || index >= slotCount)
        return;
    values[index].store (value, std::memory_order_relaxed);
    parked[index].store (true, std::memory_order_release);
    anyParked.store (true, std::memory_order_release);
}
