#include "platform/processor/ProcessorPaths.h"

#include <cpuid.h>
#include <immintrin.h>

namespace
{
    // CPUID leaf 1, ECX.
    constexpr std::uint32_t sse3 = 1u << 0, ssse3 = 1u << 9, fma = 1u << 12, sse41 = 1u << 19, sse42 = 1u << 20,
                            popcnt = 1u << 23, osxsave = 1u << 27, avx = 1u << 28;
    // CPUID leaf 7, sub-leaf 0, EBX.
    constexpr std::uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17, avx512vl = 1u << 31;
    // XCR0: the register state the operating system saves on a switch.
    constexpr std::uint64_t xmmState = 1u << 1, ymmState = 1u << 2, opmaskState = 1u << 5, zmmUpperHalvesState = 1u << 6,
                            zmm16To31State = 1u << 7;

    struct Needs
    {
        std::uint32_t leaf1Ecx = 0, leaf7Ebx = 0;
        std::uint64_t savedState = 0;

        constexpr Needs with (Needs more) const noexcept
        {
            return { leaf1Ecx | more.leaf1Ecx, leaf7Ebx | more.leaf7Ebx, savedState | more.savedState };
        }

        constexpr bool metBy (const ProcessorIdentification& processor) const noexcept
        {
            return (processor.leaf1Ecx & leaf1Ecx) == leaf1Ecx && (processor.leaf7Ebx & leaf7Ebx) == leaf7Ebx
                && (processor.savedState & savedState) == savedState;
        }
    };

    // What GCC enables with each attribute: AVX brings SSE3 to SSE4.2 and POPCNT with it; AVX-512F
    // brings AVX2 but not FMA, which our AVX-512 paths use beside it.
    constexpr Needs avx2Needs { sse3 | ssse3 | sse41 | sse42 | popcnt | osxsave | avx, avx2, xmmState | ymmState };
    constexpr Needs avx2FmaNeeds = avx2Needs.with ({ fma, 0, 0 });
    constexpr Needs avx512Needs = avx2FmaNeeds.with ({ 0, avx512f, opmaskState | zmmUpperHalvesState | zmm16To31State });

    constexpr Needs needsOf (ProcessorPath path) noexcept
    {
        switch (path)
        {
            case ProcessorPath::avx2: return avx2Needs;
            case ProcessorPath::avx2Fma: return avx2FmaNeeds;
            case ProcessorPath::avx512: return avx512Needs;
            case ProcessorPath::avx512Vl: return avx512Needs.with ({ 0, avx512vl, 0 });
            case ProcessorPath::avx512Dq: return avx512Needs.with ({ 0, avx512dq, 0 });
        }
        return { ~0u, ~0u, ~std::uint64_t (0) };
    }

    // XGETBV faults where the system has not enabled it: read only where OSXSAVE says it has.
    __attribute__ ((target ("xsave"))) std::uint64_t savedRegisterState() noexcept
    {
        return _xgetbv (0);
    }

    constexpr ProcessorPath allPaths[] = { ProcessorPath::avx2, ProcessorPath::avx2Fma, ProcessorPath::avx512,
                                           ProcessorPath::avx512Vl, ProcessorPath::avx512Dq };
}

ProcessorIdentification ProcessorIdentification::ofThisProcessor() noexcept
{
    ProcessorIdentification processor;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) != 0)
        processor.leaf1Ecx = ecx;
    if (__get_cpuid_count (7, 0, &eax, &ebx, &ecx, &edx) != 0)
        processor.leaf7Ebx = ebx;
    if ((processor.leaf1Ecx & osxsave) != 0)
        processor.savedState = savedRegisterState();
    return processor;
}

bool ProcessorPaths::canRun (ProcessorPath path, const ProcessorIdentification& processor) noexcept
{
    return needsOf (path).metBy (processor);
}

unsigned ProcessorPaths::runnable = 0;

struct RunnableProcessorPaths
{
    RunnableProcessorPaths() noexcept
    {
        const auto processor = ProcessorIdentification::ofThisProcessor();
        for (const auto path : allPaths)
            if (ProcessorPaths::canRun (path, processor))
                ProcessorPaths::runnable |= ProcessorPaths::bitOf (path);
    }
};

// Before the library's initialisers of default priority, which may ask.
[[maybe_unused]] static RunnableProcessorPaths decidedPaths __attribute__ ((init_priority (101)));
