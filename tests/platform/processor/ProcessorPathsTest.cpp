/*
 * Checks ProcessorPaths::canRun against a table of made-up processor identifications, each built
 * from the CPUID leaf 1 ECX bits, the leaf 7 EBX bits and the XCR0 value. For every case and each
 * of the five paths, the answer must match whether the path is listed as runnable, so a path
 * wrongly refused and a path wrongly allowed both fail.
 */
#include "platform/processor/ProcessorPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // The bits as the processor manuals number them.
    namespace leaf1Ecx
    {
        constexpr std::uint32_t sse3 = 1u << 0, ssse3 = 1u << 9, fma = 1u << 12, sse41 = 1u << 19, sse42 = 1u << 20, popcnt = 1u << 23,
                                osxsave = 1u << 27, avx = 1u << 28;
        // The baseline all the AVX cases share; FMA is added per case so that its absence can be
        // tested alone.
        constexpr std::uint32_t avxProcessor = sse3 | ssse3 | sse41 | sse42 | popcnt | osxsave | avx;
    }
    namespace leaf7Ebx
    {
        constexpr std::uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17, avx512vl = 1u << 31;
        constexpr std::uint32_t avx512Processor = avx2 | avx512f | avx512dq | avx512vl;
    }
    namespace xcr0
    {
        // The XCR0 bits for the register state the system saves; as the cases show, a path needs
        // the state of its widest registers enabled here.
        constexpr std::uint64_t x87AndXmm = 0x3, ymm = 0x4, opmaskAndZmm = 0xe0;
    }

    using enum ProcessorPath;
    using namespace leaf1Ecx;
    using leaf7Ebx::avx512Processor, leaf7Ebx::avx512f;
    using namespace xcr0;

    struct Case
    {
        const char* processor;
        ProcessorIdentification identification;
        std::vector<ProcessorPath> runnable;
    };

    // The identification fields go in the order leaf 1 ECX, leaf 7 EBX, XCR0. The AVX-512 case
    // without FMA keeps only avx2, so avx2Fma and all three AVX-512 paths need FMA; a cleared
    // osxsave or a missing ymm state leaves nothing runnable.
    const Case cases[] = {
        { "none", {}, {} },
        { "AVX2 with FMA", { avxProcessor | fma, leaf7Ebx::avx2, x87AndXmm | ymm }, { avx2, avx2Fma } },
        { "AVX2 without FMA", { avxProcessor, leaf7Ebx::avx2, x87AndXmm | ymm }, { avx2 } },
        { "AVX2 whose wider registers the system does not save", { avxProcessor | fma, leaf7Ebx::avx2, x87AndXmm }, {} },
        { "AVX2 where the system has not enabled XSAVE", { (avxProcessor | fma) & ~osxsave, leaf7Ebx::avx2, 0 }, {} },
        { "AVX-512", { avxProcessor | fma, avx512Processor, x87AndXmm | ymm | opmaskAndZmm },
          { avx2, avx2Fma, avx512, avx512Vl, avx512Dq } },
        { "AVX-512 without FMA", { avxProcessor, avx512Processor, x87AndXmm | ymm | opmaskAndZmm }, { avx2 } },
        { "AVX-512 whose opmask and ZMM registers the system does not save", { avxProcessor | fma, avx512Processor, x87AndXmm | ymm },
          { avx2, avx2Fma } },
        { "AVX-512F without VL and DQ", { avxProcessor | fma, leaf7Ebx::avx2 | avx512f, x87AndXmm | ymm | opmaskAndZmm },
          { avx2, avx2Fma, avx512 } },
    };

    // Names a path for the failure message, with "?" only for a value outside the five
    // enumerators.
    std::string nameOf (ProcessorPath path)
    {
        switch (path)
        {
            case avx2: return "avx2";
            case avx2Fma: return "avx2Fma";
            case avx512: return "avx512";
            case avx512Vl: return "avx512Vl";
            case avx512Dq: return "avx512Dq";
        }
        return "?";
    }

    bool listed (ProcessorPath path, const std::vector<ProcessorPath>& paths)
    {
        return std::find (paths.begin(), paths.end(), path) != paths.end();
    }
}

TEST (ProcessorPathsTest, APathRunsOnlyWithEveryFeatureItsCodeUsesAndItsRegistersSaved)
{
    for (const auto& c : cases)
        for (const auto path : { avx2, avx2Fma, avx512, avx512Vl, avx512Dq })
            EXPECT_EQ (ProcessorPaths::canRun (path, c.identification), listed (path, c.runnable)) << c.processor << ", " << nameOf (path);
}
