#pragma once

#include <cstdlib>
#include <memory>

/** Gives a block from the C allocator back with std::free. */
struct FreeBlock
{
    void operator() (void* block) const noexcept    { std::free (block); }
};

/** Holds decoded code points or encoded bytes while the next allocation may throw, so that
    exhausted memory loses nothing on the way out. */
template <typename T>
using OwnedBlock = std::unique_ptr<T, FreeBlock>;
