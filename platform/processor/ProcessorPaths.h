#pragma once

#include <cstdint>

/**
    The vectorised builds of our code, each named for the target attribute its functions carry.
    A path needs every feature the compiler may use under that attribute, and the registers it
    uses saved by the operating system.
*/
enum class ProcessorPath
{
    avx2,       // target ("avx2")
    avx2Fma,    // target ("avx2,fma")
    avx512,     // target ("avx512f"), beside avx2Fma code
    avx512Vl,   // target ("avx512f,avx512vl"), beside avx2Fma code
    avx512Dq    // target ("avx512f,avx512dq")
};

/** What a processor tells of itself and which registers its operating system saves on a thread
    switch: the identification registers that name the features we use, and XCR0. */
struct ProcessorIdentification
{
    std::uint32_t leaf1Ecx = 0;     // CPUID leaf 1: SSE3 to SSE4.2, POPCNT, FMA, OSXSAVE, AVX
    std::uint32_t leaf7Ebx = 0;     // CPUID leaf 7, sub-leaf 0: AVX2, AVX-512F, DQ, VL
    std::uint64_t savedState = 0;   // XCR0 (XGETBV 0) where OSXSAVE is set, else 0

    static ProcessorIdentification ofThisProcessor() noexcept;
};

/**
    Which paths this processor can run: the one place the code asks. A hypervisor may mask single
    features (AVX-512 without FMA) or leave the wider registers unsaved, and code that uses what
    is missing takes an illegal instruction on the host's audio thread, which ends the host.

    Decided as the library loads, before its other initialisers (which may ask) and before any host
    thread calls in; a function-local static would take its first-use guard, a lock, on whichever
    thread asked first, which may be the audio thread.

    @code
        if (ProcessorPaths::canRun (ProcessorPath::avx2Fma))
            sumAvx2 (...);
    @endcode
*/
class ProcessorPaths
{
public:
    /** On this processor; no lock, no system call, for any thread. */
    static bool canRun (ProcessorPath path) noexcept { return (runnable & bitOf (path)) != 0; }

    /** On a processor that identifies itself so. */
    static bool canRun (ProcessorPath path, const ProcessorIdentification& processor) noexcept;

private:
    static constexpr unsigned bitOf (ProcessorPath path) noexcept { return 1u << static_cast<unsigned> (path); }

    static unsigned runnable;
    friend struct RunnableProcessorPaths;
};
