#pragma once

#include "framework/core/ParkedParameterValues.h"

#include <atomic>

/**
    Serialises the two threads that apply parameter values to one processing graph: the main
    thread (programs, undo, metadata) holds the gate, yielding while it is busy; the audio
    thread (host automation) only tries it and, when the main thread has it, parks the value
    in a latest-value table that it applies at the start of its next block. So the audio thread
    never waits, and no automation value is lost.
*/
class ParameterApplierGate
{
public:
    static constexpr int slotCount = 21;

    /** Main thread: waits, yielding, until the gate is free and takes it. */
    void enter() noexcept;
    /** Audio thread: takes the gate when it is free; never waits. */
    bool tryEnter() noexcept;
    void leave() noexcept;

    /** Audio thread, gate busy: keeps the value, replacing one parked earlier for the index. */
    void park (int index, float value) noexcept { parked.park (index, value); }

    /** Audio thread: whether drainParked may find a value; when not, the gate need not be tried. */
    bool mayHoldParked() const noexcept { return parked.mayHoldValues(); }

    /** Audio thread, holding the gate: hands each parked value to apply in the order the values
        arrived, so that of the two "Solo" values the later one holds. */
    template <typename Apply>
    void drainParked (Apply&& apply)
    {
        parked.take (apply);
    }

private:
    std::atomic<bool> busy { false };
    ParkedParameterValues parked { slotCount };
};
