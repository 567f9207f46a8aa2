/*
 * Replaces every operator new and delete and, through link wrapping, malloc, calloc, realloc and
 * free, so that all of them go through one thread-local state. While a FailingAllocations lives on
 * the thread, each allocation call is counted, fails if it is the chosen one, and moves the count
 * of live blocks. expectNothingLeaksAtAnyFailure first runs a pass that counts the calls, then
 * fails each chosen call in a fresh pass.
 */
#include "support/FailingAllocations.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

extern "C"
{
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* storage, std::size_t size);
void __real_free(void* storage);
}

namespace
{
// Per-thread counters. calls only grows, so once failingCall has been passed it never matches
// again.
struct ThreadState
{
    bool active = false;
    bool delivered = false;
    long calls = 0;
    long failingCall = 0;
    long live = 0;
};

constinit thread_local ThreadState state;

/** Counts one allocation call; false when it is the one that must fail. */
bool allocationMaySucceed() noexcept
{
    if (!state.active)
        return true;
    // The failed call is still counted, so callsSoFar includes it.
    if (++state.calls == state.failingCall)
    {
        state.delivered = true;
        return false;
    }
    return true;
}

void noteObtained(const void* block) noexcept
{
    if (state.active && block != nullptr)
        ++state.live;
}

void noteReleased(const void* block) noexcept
{
    if (state.active && block != nullptr)
        --state.live;
}

// Serves every operator new. A zero size asks for one byte, or one alignment's worth, so that new
// still gets a non-null block. Alignments above plain go to posix_memalign.
void* obtain(std::size_t size, std::size_t alignment) noexcept
{
    if (!allocationMaySucceed())
        return nullptr;
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t))
        block = __real_malloc(size == 0 ? 1 : size);
    else if (posix_memalign(&block, alignment, size == 0 ? alignment : size) != 0)
        block = nullptr;
    noteObtained(block);
    return block;
}

void* obtainOrThrow(std::size_t size, std::size_t alignment)
{
    void* block = obtain(size, alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// Used by every operator delete and by wrapped free; a null block leaves the live count alone.
void release(void* block) noexcept
{
    noteReleased(block);
    __real_free(block);
}

constexpr std::size_t plain = alignof(std::max_align_t);
}

FailingAllocations::FailingAllocations()
{
    // Resets every counter, so each object starts from zero calls and zero live blocks.
    state = ThreadState {};
    state.active = true;
}

FailingAllocations::~FailingAllocations()
{
    // Only stops the counting; the counts stay until the next object resets them.
    state.active = false;
}

void FailingAllocations::failCall(long n)
{
    // Example: with calls at 5, failCall(3) sets failingCall to 8, so the third call from now is
    // the one that fails.
    state.failingCall = state.calls + n;
    state.delivered = false;
}

long FailingAllocations::callsSoFar() const
{
    return state.calls;
}

bool FailingAllocations::failureDelivered() const
{
    return state.delivered;
}

long FailingAllocations::liveBlocks() const
{
    return state.live;
}

void expectNothingLeaksAtAnyFailure(const std::function<void()>& operation, long first, long step)
{
    long calls = 0;
    {
        FailingAllocations allocations;
        operation();
        calls = allocations.callsSoFar();
    }
    // An operation that makes no allocation calls would leave the walk empty.
    ASSERT_GT(calls, 0);

    // Example: with first 1, step 2 and 5 calls, calls 1, 3 and 5 are failed, each in a fresh
    // pass.
    for (long failing = first; failing <= calls; failing += step)
    {
        FailingAllocations allocations;
        allocations.failCall(failing);
        try
        {
            // A nothrow path may see null and carry on instead; either way the checks below run.
            operation();
        }
        catch (const std::bad_alloc&)
        {
        }
        // Fails when the pass made fewer calls than the chosen number.
        EXPECT_TRUE(allocations.failureDelivered()) << "allocation " << failing << " of " << calls;
        EXPECT_LE(allocations.liveBlocks(), 0) << "allocation " << failing << " of " << calls;
    }
}

void* operator new(std::size_t size) { return obtainOrThrow(size, plain); }
void* operator new[](std::size_t size) { return obtainOrThrow(size, plain); }
void* operator new(std::size_t size, std::align_val_t alignment) { return obtainOrThrow(size, std::size_t(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return obtainOrThrow(size, std::size_t(alignment)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return obtain(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return obtain(size, plain); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return obtain(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return obtain(size, std::size_t(alignment));
}

// Sizes and alignments are not needed, because free releases both the malloc and the
// posix_memalign blocks.
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }

// The test link wraps the C allocation functions (--wrap in tests/CMakeLists.txt): every call from
// code linked statically into the test lands here.
extern "C"
{
// Unlike obtain, zero sizes are handed on unchanged, so the C functions keep their own behaviour
// for them.
void* __wrap_malloc(std::size_t size)
{
    if (!allocationMaySucceed())
        return nullptr;
    void* block = __real_malloc(size);
    noteObtained(block);
    return block;
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
    if (!allocationMaySucceed())
        return nullptr;
    void* block = __real_calloc(count, size);
    noteObtained(block);
    return block;
}

// A null storage gives a new block, and a zero size with a block counts as a release. Any other
// resize keeps the live count. An injected failure leaves storage as it was.
void* __wrap_realloc(void* storage, std::size_t size)
{
    if (!allocationMaySucceed())
        return nullptr;
    void* block = __real_realloc(storage, size);
    if (storage == nullptr)
        noteObtained(block);
    else if (size == 0)
        noteReleased(storage);
    return block;
}

// Frees from wrapped code lower the live count as well.
void __wrap_free(void* storage)
{
    release(storage);
}
}
