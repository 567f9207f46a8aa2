/*
 * Builds the cases that the allocation counter tests run. Each case pairs a name with a lambda
 * that takes memory one way and a release that gives it back the matching way. The cases cover
 * plain, array, nothrow and over-aligned new as well as the C allocation functions.
 */
#include "support/AllocationCasesSupport.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
// Aligned to 128, so new and new[] of it take the std::align_val_t forms whenever 128 exceeds the
// default new alignment.
struct alignas(128) WideValue
{
    float lanes[32];
};

// One release serves all the C cases, since free gives back memory from each of them.
void releaseWithFree(void* storage)
{
    std::free(storage);
}
}

std::vector<AllocationCase> allAllocationCases()
{
    return {
        { "new", [] { return static_cast<void*>(new int(3)); }, [](void* p) { delete static_cast<int*>(p); } },
        { "new[]", [] { return static_cast<void*>(new int[8]); }, [](void* p) { delete[] static_cast<int*>(p); } },
        { "nothrow new", [] { return static_cast<void*>(new (std::nothrow) int(3)); },
          [](void* p) { delete static_cast<int*>(p); } },
        { "aligned new", [] { return static_cast<void*>(new WideValue()); },
          [](void* p) { delete static_cast<WideValue*>(p); } },
        { "aligned new[]", [] { return static_cast<void*>(new WideValue[3]); },
          [](void* p) { delete[] static_cast<WideValue*>(p); } },
        { "malloc", [] { return std::malloc(24); }, releaseWithFree },
        { "calloc", [] { return std::calloc(6, 4); }, releaseWithFree },
        { "realloc of nothing", [] { return std::realloc(nullptr, 24); }, releaseWithFree },
        { "aligned_alloc", [] { return std::aligned_alloc(64, 256); }, releaseWithFree },
        { "posix_memalign", [] {
              void* storage = nullptr;
              // posix_memalign reports through its return code, so a failure becomes null for the
              // callers' null check.
              return posix_memalign(&storage, 64, 256) == 0 ? storage : nullptr;
          }, releaseWithFree },
        { "memalign", [] { return memalign(64, 256); }, releaseWithFree },
    };
}
