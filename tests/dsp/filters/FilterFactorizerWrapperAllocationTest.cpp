#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SpeakerResonanceFilter.h"

#include "AdjustablePrototypeSupport.h"
#include "FilterResponseSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// Counts every heap allocation of the process while counting is on. Sanitizer builds own
// malloc, so there the sanitizer's allocation hook counts; other builds replace malloc.
namespace
{
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

void noteAllocation() noexcept
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

template <typename Function>
int allocationsDuring(Function&& function)
{
    allocations = 0;
    counting = true;
    function();
    counting = false;
    return allocations.load();
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));

namespace
{
void onAllocation(const volatile void*, std::size_t) { noteAllocation(); }
void onRelease(const volatile void*) {}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
} // namespace
#else
extern "C"
{
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size) { noteAllocation(); return __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) { noteAllocation(); return __libc_calloc(count, size); }
void* realloc(void* memory, std::size_t size) { noteAllocation(); return __libc_realloc(memory, size); }
}
#endif

namespace
{
using Resonance = SpeakerResonanceFilter<float>;
using Wrapper = FilterFactorizerWrapper<float, AdjustablePrototype, 4>;

std::vector<float> denominatorWithPairAt(double hz)
{
    const double w = 2.0 * std::numbers::pi * hz;
    return polynomialFromRoots(1.0, { -276.0, -24000.0 }, { { -w / 2.56, w * 0.9 } });
}
} // namespace

TEST(FilterFactorizerWrapperAllocation, CounterSeesHeapAllocations)
{
    // Kept beyond the lambda: an optimiser may drop an allocation that nothing outlives.
    static std::unique_ptr<std::vector<float>> kept;
    const int counted = allocationsDuring([] { kept = std::make_unique<std::vector<float>>(10); });
    kept.reset();
    EXPECT_GE(counted, 2);
}

TEST(FilterFactorizerWrapperAllocation, ProcessingAndPickingUpARedesignAllocateNothing)
{
    FilterFactorizerWrapper<float, Resonance, 4> wrapper(std::make_unique<Resonance>(44100.0f), 1, 0, 0, 1, 1000.0f, false);
    std::vector<float> block(256, 0.25f);

    EXPECT_EQ(allocationsDuring([&] { wrapper.process(block.data(), block.data(), 256); }), 0);

    wrapper.setSampleRate(48000.0f);
    EXPECT_EQ(allocationsDuring([&] { wrapper.process(block.data(), block.data(), 256); }), 0);
    EXPECT_EQ(wrapper.getCrossfadeLength(), 480) << "the redesign was picked up";

    EXPECT_EQ(allocationsDuring([&] { wrapper.resetSections(); }), 0);
}

TEST(FilterFactorizerWrapperAllocation, RedesignWithACrossfadeAllocatesNothing)
{
    const auto numerator = polynomialFromRoots(1.0, { -176.0, -11500.0 }, { { -433.0, 317.0 } });
    Wrapper wrapper(std::make_unique<AdjustablePrototype>(44100.0f, numerator, denominatorWithPairAt(72.0)), 1, 0, 0, 1, 1000.0f, false);
    std::vector<float> block(512, 0.25f);
    wrapper.process(block.data(), block.data(), 512);

    wrapper.getFilter().set(numerator, denominatorWithPairAt(300.0));
    wrapper.setSampleRate(44100.0f);
    bool crossfaded = false;
    EXPECT_EQ(allocationsDuring([&]
    {
        for (int i = 0; i < 4; ++i)
        {
            wrapper.process(block.data(), block.data(), 128);
            crossfaded = crossfaded || wrapper.isCrossfading();
        }
    }), 0);
    EXPECT_TRUE(crossfaded);
}
