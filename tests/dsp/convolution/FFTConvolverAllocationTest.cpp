#include "dsp/convolution/ConvolverHandOver.h"
#include "dsp/convolution/FFTConvolver.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// Counts every heap allocation of this process while counting is on. Sanitizer builds own
// malloc, so there the sanitizer's allocation hook counts; other builds replace malloc.
namespace
{
    std::atomic<bool> counting { false };
    std::atomic<int> allocations { 0 };

    void noteAllocation() noexcept
    {
        if (counting.load (std::memory_order_relaxed))
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    /** Allocations made while running the function. */
    template <typename Function>
    int allocationsDuring (Function&& function)
    {
        allocations = 0;
        counting = true;
        function();
        counting = false;
        return allocations.load();
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
    void onRelease (const volatile void*) {}
    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
}
#else
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size) { noteAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size) { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* memory, std::size_t size) { noteAllocation(); return __libc_realloc (memory, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void* memalign (std::size_t alignment, std::size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *memory = __libc_memalign (alignment, size);
        return *memory != nullptr ? 0 : 12;
    }
}
#endif

TEST (FFTConvolverAllocation, CounterSeesHeapAllocations)
{
    const int counted = allocationsDuring ([]
    {
        auto block = std::make_unique<std::vector<int>> (10);
        EXPECT_EQ (block->size(), 10u);
    });
    EXPECT_GE (counted, 2);
}

TEST (FFTConvolverAllocation, ProcessAllocatesNothing)
{
    const auto response = makeNoise (20000, 1);
    const auto signal = makeNoise (4000, 2);
    std::vector<float> output (signal.size());

    for (int blockSize : { 16, 64, 1024 })
    {
        FFTConvolver<float> convolver (response.data(), 20000, blockSize, 1.0e-6f);
        const int counted = allocationsDuring ([&]
        {
            for (int callSize : { 1, 7, 64, 1000, 4000 })
                convolver.process (signal.data(), output.data(), std::min<int> (callSize, 4000));
        });
        EXPECT_EQ (counted, 0) << "block size " << blockSize;
    }
}

TEST (FFTConvolverAllocation, AdoptionAllocatesNothing)
{
    ConvolverHandOver handOver;
    const auto response = makeNoise (5000, 3);
    const std::vector<float> input (256, 0.5f);
    std::vector<float> output (256);

    handOver.publish (response.data(), 5000);
    const int afterPublication = allocationsDuring ([&] { handOver.process (input.data(), output.data(), 256); });

    handOver.publishBlockSize (512);
    const int afterReblocking = allocationsDuring ([&]
    {
        handOver.adoptLatest();
        handOver.process (input.data(), output.data(), 256);
    });

    EXPECT_EQ (afterPublication, 0);
    EXPECT_EQ (afterReblocking, 0);
    EXPECT_EQ (handOver.getActive().getBlockSize(), 512);
}
