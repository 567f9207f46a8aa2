/*
 * A spinning flag gate: enter yields until it swaps the flag from false, tryEnter makes one
 * attempt, and leave releases.
 */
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
