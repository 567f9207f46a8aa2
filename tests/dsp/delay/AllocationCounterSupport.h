#pragma once

#include <functional>

/**
    Counts the heap allocations (operator new, malloc, calloc, realloc, aligned_alloc) that the calling thread
    makes while running a piece of code, to show that a processing path allocates nothing.
    The C allocation functions are counted through the linker's --wrap of this test folder.
*/
struct AllocationCounter
{
    static long countDuring(const std::function<void()>& code);
};
