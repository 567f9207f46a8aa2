#pragma once

#include <cstddef>
#include <memory>

/**
    Large blocks of spectra kept once freed, up to a bound, for the next convolvers to take: the
    first load of a long response builds and frees the partition planner's timing convolvers, then
    builds its own, which then take memory already touched instead of new pages, whose first
    touches are a large part of a first load. Memory kept is also memory not given back while the
    audio thread runs: taking pages from a process makes every core that runs one of its threads
    flush its address translations. Blocks are taken and given back on any thread but the audio
    thread, which builds and frees no convolver.

    New large blocks are cut from regions of huge pages where the system offers them: a fault
    then maps 2 MB instead of 4 KB. Those blocks are kept, not freed; the regions stop growing at
    a bound, past which blocks come from the allocator as before. All of it goes back to the
    system when the library is unloaded.
*/
struct SpectrumMemoryPool
{
    /** Gives a block back to the pool, or frees it where it is small or the pool is full. */
    struct GiveBack
    {
        std::size_t capacity = 0;   // floats
        bool inRegion = false;      // cut from a region of huge pages: always kept
        void operator() (float* values) const noexcept;
    };

    using Block = std::unique_ptr<float[], GiveBack>;

    /** count zeroed floats aligned as allocateAligned's: a kept block of at least count and at
        most twice as many where there is one, else a new one; null when count is 0 or memory
        runs out. */
    static Block take (std::size_t count);

    /** Frees the blocks kept, and the regions where none of their blocks is still taken. */
    static void releaseKept() noexcept;

    /** The bytes kept: blocks given back and whole regions. */
    static std::size_t heldBytes() noexcept;
};
