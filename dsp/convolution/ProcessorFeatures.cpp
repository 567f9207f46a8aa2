#include "dsp/convolution/ProcessorFeatures.h"

namespace
{
    struct Detected
    {
        bool avx2 = false, avx512 = false;
    };

    Detected detect() noexcept
    {
        __builtin_cpu_init();
        Detected features;
        features.avx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        features.avx512 = features.avx2 && __builtin_cpu_supports ("avx512f");
        return features;
    }

    // Initialised as the library loads. Nothing asks before: the convolvers are built later.
    const Detected detected = detect();
}

bool ProcessorFeatures::hasAvx2() noexcept
{
    return detected.avx2;
}

bool ProcessorFeatures::hasAvx512() noexcept
{
    return detected.avx512;
}
