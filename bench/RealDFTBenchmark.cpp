// The real DFT under the convolver, our AVX-512 transform against FFTW's measured plans, for every
// power-of-two length from 64 to 16384: ns per forward and inverse pair on buffers aligned to
// 64 bytes, and the nominal rate of 2.5 n log2 n flops per transform. Printed after the usual
// benchmark lines as one table, from which RealDFT's choice of path per length is made.
//
// Every path's spectrum is checked against a double-precision DFT and its inverse against the
// input first (the table shows the larger error, relative to the spectrum's peak); a wrong output
// makes the run exit non-zero, and so does a length where ours, which RealDFT takes wherever it
// serves, is slower than FFTW, unless --report-target-misses is given.

#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/RealDFT.h"
#include "platform/memory/AlignedMemory.h"

#include "bench/BenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
    using Path = RealDFT<float>::Path;

    constexpr std::size_t smallestLength = 64, largestLength = 16384;
    constexpr double largestRelativeError = 1.0e-5;

    struct Contender
    {
        Path path;
        const char* name;
    };

    const Contender contenders[] = { { Path::avx512, "ours" }, { Path::fftw, "fftw" } };

    bool serves (Path path, std::size_t n)
    {
        return path != Path::avx512 || (Avx512RealFFT::isSupported() && n >= Avx512RealFFT::smallestSize && n <= Avx512RealFFT::largestSize);
    }

    std::string nameOf (const Contender& contender, std::size_t n)
    {
        return std::string ("RealDFT/") + contender.name + "/n:" + std::to_string (n);
    }

    /** The largest error of the forward spectrum relative to its peak, and of the round trip. */
    double largestError (Path path, std::size_t n)
    {
        const auto input = makeNoise (n, 1);
        const std::size_t bins = n / 2 + 1;

        RealDFT<double> precise;
        precise.setSize (n);
        std::vector<double> preciseInput (input.begin(), input.end()), expectedReal (bins), expectedImaginary (bins);
        precise.forward (preciseInput.data(), expectedReal.data(), expectedImaginary.data());

        RealDFT<float> dft;
        if (! dft.setSize (n, path))
            return INFINITY;
        std::vector<float> real (bins), imaginary (bins), output (n);
        dft.forward (input.data(), real.data(), imaginary.data());
        dft.inverse (real.data(), imaginary.data(), output.data(), 1.0f / static_cast<float> (n));

        double peak = 0, spectrumError = 0, samplesError = 0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            peak = std::max (peak, std::hypot (expectedReal[k], expectedImaginary[k]));
            spectrumError = std::max (spectrumError, std::hypot (real[k] - expectedReal[k], imaginary[k] - expectedImaginary[k]));
        }
        for (std::size_t i = 0; i < n; ++i)
            samplesError = std::max (samplesError, std::abs (static_cast<double> (output[i]) - input[i]));

        return std::max (spectrumError / peak, samplesError);
    }

    void pairs (benchmark::State& state, Path path, std::size_t n)
    {
        RealDFT<float> dft;
        if (! dft.setSize (n, path))
        {
            state.SkipWithError ("path unavailable");
            return;
        }

        auto samples = allocateAligned<float> (n);
        auto real = allocateAligned<float> (n / 2 + 1);
        auto imaginary = allocateAligned<float> (n / 2 + 1);
        const auto input = makeNoise (n, 1);
        std::copy (input.begin(), input.end(), samples.get());
        const float scale = 1.0f / static_cast<float> (n);

        for (auto _ : state)
        {
            dft.forward (samples.get(), real.get(), imaginary.get());
            dft.inverse (real.get(), imaginary.get(), samples.get(), scale);
            benchmark::ClobberMemory();
        }
    }

    double nominalFlops (std::size_t n)
    {
        return 2 * 2.5 * static_cast<double> (n) * std::log2 (static_cast<double> (n));
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    bool wrongOutput = false;
    std::map<std::string, double> errors;
    for (std::size_t n = smallestLength; n <= largestLength; n *= 2)
    {
        for (const auto& contender : contenders)
        {
            if (! serves (contender.path, n))
                continue;

            const double error = largestError (contender.path, n);
            errors[nameOf (contender, n)] = error;
            if (! (error <= largestRelativeError))
            {
                std::printf ("wrong output: %s at n %zu, relative error %.3g\n", contender.name, n, error);
                wrongOutput = true;
            }
            benchmark::RegisterBenchmark (nameOf (contender, n).c_str(), pairs, contender.path, n);
        }
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    int targetMisses = 0;
    std::printf ("\n%6s | %10s %10s %7s | %9s %9s | %9s %9s\n", "n", "ours ns", "fftw ns", "ratio", "ours f/ns", "fftw f/ns", "ours err", "fftw err");
    for (std::size_t n = smallestLength; n <= largestLength; n *= 2)
    {
        double times[2] = {}, error[2] = {};
        for (int which = 0; which < 2; ++which)
        {
            const std::string name = nameOf (contenders[which], n);
            const auto found = reporter.times.find (name);
            times[which] = found != reporter.times.end() ? found->second : 0.0;
            error[which] = errors.count (name) > 0 ? errors[name] : 0.0;
        }

        std::printf ("%6zu | %10.1f %10.1f %7.2f | %9.1f %9.1f | %9.2g %9.2g\n", n, times[0], times[1], times[1] > 0 ? times[0] / times[1] : 0.0,
                     times[0] > 0 ? nominalFlops (n) / times[0] : 0.0, times[1] > 0 ? nominalFlops (n) / times[1] : 0.0, error[0], error[1]);
        if (times[0] > times[1] && times[1] > 0)
            ++targetMisses;
    }

    return finishBenchmark (! wrongOutput, targetMisses, "lengths where ours is slower than FFTW", commandLine);
}
