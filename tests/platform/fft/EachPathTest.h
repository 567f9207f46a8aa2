#pragma once

#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/RealDFT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/** A test run once on FFTW and once on our AVX-512 code, which it skips on a processor without it. */
class EachPathTest : public testing::TestWithParam<RealDFT<float>::Path>
{
public:
    using Path = RealDFT<float>::Path;

    static std::string nameOf (const testing::TestParamInfo<Path>& path) { return path.param == Path::fftw ? "FFTW" : "AVX512"; }

protected:
    void SetUp() override
    {
        if (GetParam() == Path::avx512 && ! Avx512RealFFT::isSupported())
            GTEST_SKIP() << "this processor has no AVX-512";
    }

    /** The powers of two from smallest to the largest our own code serves. */
    static std::vector<std::size_t> sizesFrom (std::size_t smallest)
    {
        std::vector<std::size_t> result;
        for (std::size_t n = smallest; n <= Avx512RealFFT::largestSize; n *= 2)
            result.push_back (n);
        return result;
    }
};
