#pragma once

#include <functional>
#include <vector>

/** One way of taking heap memory, with the matching way of giving it back. */
struct AllocationCase
{
    const char* name;
    std::function<void*()> allocate;
    std::function<void(void*)> release;
};

/** Every form of operator new and every C allocation function the counter must see. */
std::vector<AllocationCase> allAllocationCases();
