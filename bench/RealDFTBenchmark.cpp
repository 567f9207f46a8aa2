// The real DFT under the convolver, our AVX-512 transform against FFTW, for every power-of-two
// length from 64 to 16384: ns per forward and inverse pair on buffers aligned to 64 bytes, and the
// nominal rate of 2.5 n log2 n flops per transform. FFTW runs twice: behind RealDFT (its measured
// complex plans with our split-spectrum pass), and at its own best, its real-input plans
// (r2c/c2r, measured, out of place, interleaved spectra, no scaling). Ours also runs the pair the
// convolver runs, whose forward takes a block of n/2 samples followed by n/2 zeros
// (forwardZeroPadded). Printed after the usual benchmark lines as one table, from which
// RealDFT's choice of path per length is made.
//
// A second table holds SlicedRealDFT, the form the convolver's tails spread over many blocks, for
// n = 1024 to 16384, cut as finely as a tail at 64-sample blocks would: ns per pair run as all its
// slices, on our passes and on FFTW's four steps, and the slowest slice's time against the mean
// slice's (each slice timed alone, repeated, with its data in cache).
//
// Every contender's spectrum is checked against a double-precision DFT and its inverse against
// the input first (the table shows the larger error, relative to the spectrum's peak); a wrong
// output makes the run exit non-zero, and so does a length where ours, which RealDFT takes
// wherever it serves, is slower than either FFTW, unless --report-target-misses is given.

#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/RealDFT.h"
#include "platform/fft/SlicedRealDFT.h"
#include "platform/memory/AlignedMemory.h"

#include "bench/BenchmarkSupport.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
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

    /** Noise, or noise in the first half and zeros in the second. */
    std::vector<float> testInput (std::size_t n, bool zeroPadded)
    {
        auto input = makeNoise (n, 1);
        if (zeroPadded)
            std::fill (input.begin() + static_cast<std::ptrdiff_t> (n / 2), input.end(), 0.0f);
        return input;
    }

    /** The largest error of the forward spectrum relative to its peak, and of the round trip. */
    double largestError (Path path, std::size_t n, bool zeroPadded)
    {
        const auto input = testInput (n, zeroPadded);
        const std::size_t bins = n / 2 + 1;

        RealDFT<double> precise;
        precise.setSize (n);
        std::vector<double> preciseInput (input.begin(), input.end()), expectedReal (bins), expectedImaginary (bins);
        precise.forward (preciseInput.data(), expectedReal.data(), expectedImaginary.data());

        RealDFT<float> dft;
        if (! dft.setSize (n, path))
            return INFINITY;
        std::vector<float> real (bins), imaginary (bins), output (n);
        if (zeroPadded)
            dft.forwardZeroPadded (input.data(), real.data(), imaginary.data());
        else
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

    void pairs (benchmark::State& state, Path path, std::size_t n, bool zeroPadded)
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
        const auto input = testInput (n, zeroPadded);
        std::copy (input.begin(), input.end(), samples.get());
        const float scale = 1.0f / static_cast<float> (n);

        for (auto _ : state)
        {
            if (zeroPadded)
                dft.forwardZeroPadded (samples.get(), real.get(), imaginary.get());
            else
                dft.forward (samples.get(), real.get(), imaginary.get());
            dft.inverse (real.get(), imaginary.get(), samples.get(), scale);
            benchmark::ClobberMemory();
        }
    }

    /** FFTW's own real-input transforms, planned as FFTW recommends for repeated use. */
    struct NativeFftw
    {
        explicit NativeFftw (std::size_t n)
            : size (n), samples (allocateAligned<float> (n)), spectrum (allocateAligned<float> (n + 2))
        {
            auto* bins = reinterpret_cast<fftwf_complex*> (spectrum.get());
            forward = fftwf_plan_dft_r2c_1d (static_cast<int> (n), samples.get(), bins, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (static_cast<int> (n), bins, samples.get(), FFTW_MEASURE);
        }

        ~NativeFftw()
        {
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
        }

        NativeFftw (const NativeFftw&) = delete;
        NativeFftw& operator= (const NativeFftw&) = delete;

        std::size_t size;
        AlignedArray<float> samples, spectrum;   // planning overwrites both: fill samples after it
        fftwf_plan forward = nullptr, inverse = nullptr;
    };

    /** The same measure as largestError's, for FFTW's real-input plans (their inverse unscaled). */
    double nativeError (std::size_t n)
    {
        NativeFftw fftw (n);
        const auto input = makeNoise (n, 1);
        std::copy (input.begin(), input.end(), fftw.samples.get());

        RealDFT<double> precise;
        precise.setSize (n);
        const std::size_t bins = n / 2 + 1;
        std::vector<double> preciseInput (input.begin(), input.end()), expectedReal (bins), expectedImaginary (bins);
        precise.forward (preciseInput.data(), expectedReal.data(), expectedImaginary.data());

        fftwf_execute (fftw.forward);
        double peak = 0, spectrumError = 0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            peak = std::max (peak, std::hypot (expectedReal[k], expectedImaginary[k]));
            spectrumError = std::max (spectrumError, std::hypot (fftw.spectrum[2 * k] - expectedReal[k], fftw.spectrum[2 * k + 1] - expectedImaginary[k]));
        }

        fftwf_execute (fftw.inverse);
        double samplesError = 0;
        for (std::size_t i = 0; i < n; ++i)
            samplesError = std::max (samplesError, std::abs (static_cast<double> (fftw.samples[i]) / static_cast<double> (n) - input[i]));

        return std::max (spectrumError / peak, samplesError);
    }

    void nativePairs (benchmark::State& state, std::size_t n)
    {
        NativeFftw fftw (n);
        const auto input = makeNoise (n, 1);
        std::copy (input.begin(), input.end(), fftw.samples.get());

        for (auto _ : state)
        {
            fftwf_execute (fftw.forward);
            fftwf_execute (fftw.inverse);
            benchmark::ClobberMemory();
        }
    }

    const char* const nativeName = "fftw-r2c";
    const char* const paddedName = "ours-padded";

    std::string paddedNameOf (std::size_t n)
    {
        return std::string ("RealDFT/") + paddedName + "/n:" + std::to_string (n);
    }

    std::string nativeNameOf (std::size_t n)
    {
        return std::string ("RealDFT/") + nativeName + "/n:" + std::to_string (n);
    }

    // ---- the sliced form ----

    constexpr std::size_t smallestSlicedLength = 1024;

    /** Slices of each direction, one per 64-sample block of a tail of n/2 samples: the finest a
        tail at B = 64 considers. */
    int slicesOf (std::size_t n)
    {
        return std::max (4, static_cast<int> (n / 128));
    }

    struct SlicedContender
    {
        Path path;
        bool zeroPadded;
        const char* name;
    };

    const SlicedContender slicedContenders[] = { { Path::avx512, false, "ours" }, { Path::avx512, true, "ours-padded" }, { Path::fftw, false, "fftw" } };

    std::string slicedNameOf (const SlicedContender& contender, std::size_t n)
    {
        return std::string ("SlicedRealDFT/") + contender.name + "/n:" + std::to_string (n);
    }

    struct SlicedRun
    {
        SlicedRealDFT dft;
        AlignedArray<float> samples, real, imaginary, output;
        bool zeroPadded;

        SlicedRun (const SlicedContender& contender, std::size_t n)
            : samples (allocateAligned<float> (n)), real (allocateAligned<float> (n / 2 + 1)), imaginary (allocateAligned<float> (n / 2 + 1)),
              output (allocateAligned<float> (n)), zeroPadded (contender.zeroPadded)
        {
            if (! dft.setSize (n, slicesOf (n), contender.path))
                return;
            const auto input = testInput (n, zeroPadded);
            std::copy (input.begin(), input.end(), samples.get());
        }

        bool ready() const { return dft.getSize() > 0; }

        void forward (int slice)
        {
            if (zeroPadded)
                dft.forwardZeroPaddedSlice (slice, samples.get(), real.get(), imaginary.get());
            else
                dft.forwardSlice (slice, samples.get(), real.get(), imaginary.get());
        }

        void inverse (int slice) { dft.inverseSlice (slice, real.get(), imaginary.get(), output.get(), 1.0f / static_cast<float> (dft.getSize())); }

        void pair()
        {
            for (int s = 0; s < dft.getSliceCount(); ++s)
                forward (s);
            for (int s = 0; s < dft.getSliceCount(); ++s)
                inverse (s);
        }
    };

    /** As largestError, for the sliced form. */
    double largestSlicedError (const SlicedContender& contender, std::size_t n)
    {
        SlicedRun run (contender, n);
        if (! run.ready())
            return INFINITY;
        const std::size_t bins = n / 2 + 1;
        RealDFT<double> precise;
        precise.setSize (n);
        std::vector<double> preciseInput (run.samples.get(), run.samples.get() + n), expectedReal (bins), expectedImaginary (bins);
        precise.forward (preciseInput.data(), expectedReal.data(), expectedImaginary.data());
        run.pair();

        double peak = 0, spectrumError = 0, samplesError = 0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            peak = std::max (peak, std::hypot (expectedReal[k], expectedImaginary[k]));
            spectrumError = std::max (spectrumError, std::hypot (run.real[k] - expectedReal[k], run.imaginary[k] - expectedImaginary[k]));
        }
        for (std::size_t i = 0; i < n; ++i)
            samplesError = std::max (samplesError, std::abs (static_cast<double> (run.output[i]) - preciseInput[i]));
        return std::max (spectrumError / peak, samplesError);
    }

    void slicedPairs (benchmark::State& state, SlicedContender contender, std::size_t n)
    {
        SlicedRun run (contender, n);
        if (! run.ready())
        {
            state.SkipWithError ("path unavailable");
            return;
        }
        for (auto _ : state)
        {
            run.pair();
            benchmark::ClobberMemory();
        }
    }

    /** The slowest slice of either direction over the mean of all, each slice timed alone: the
        least time of a few rounds of repeats (a slice reads what the one before it wrote and
        writes elsewhere, so it can run again and again). */
    double slowestSliceOverMean (const SlicedContender& contender, std::size_t n)
    {
        SlicedRun run (contender, n);
        if (! run.ready())
            return 0;
        run.pair();
        const int slices = run.dft.getSliceCount();
        constexpr int repeats = 64, rounds = 7;
        std::vector<double> times;
        for (int direction = 0; direction < 2; ++direction)
        {
            for (int s = 0; s < slices; ++s)
            {
                // Bring the slice's inputs to the state they have in a real run.
                for (int before = 0; before < s; ++before)
                    direction == 0 ? run.forward (before) : run.inverse (before);

                double least = INFINITY;
                for (int round = 0; round < rounds; ++round)
                {
                    const auto start = std::chrono::steady_clock::now();
                    for (int r = 0; r < repeats; ++r)
                    {
                        direction == 0 ? run.forward (s) : run.inverse (s);
                        benchmark::ClobberMemory();
                    }
                    least = std::min (least, std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / repeats);
                }
                times.push_back (least);
            }
            if (direction == 0)
                for (int s = 0; s < slices; ++s)
                    run.forward (s);   // the inverse's spectrum
        }

        double sum = 0;
        for (const double time : times)
            sum += time;
        return *std::max_element (times.begin(), times.end()) / (sum / static_cast<double> (times.size()));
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

            const double error = largestError (contender.path, n, false);
            errors[nameOf (contender, n)] = error;
            if (! (error <= largestRelativeError))
            {
                std::printf ("wrong output: %s at n %zu, relative error %.3g\n", contender.name, n, error);
                wrongOutput = true;
            }
            benchmark::RegisterBenchmark (nameOf (contender, n).c_str(), pairs, contender.path, n, false);
        }

        if (serves (Path::avx512, n))
        {
            const double error = largestError (Path::avx512, n, true);
            errors[paddedNameOf (n)] = error;
            if (! (error <= largestRelativeError))
            {
                std::printf ("wrong output: %s at n %zu, relative error %.3g\n", paddedName, n, error);
                wrongOutput = true;
            }
            benchmark::RegisterBenchmark (paddedNameOf (n).c_str(), pairs, Path::avx512, n, true);
        }

        const double error = nativeError (n);
        errors[nativeNameOf (n)] = error;
        if (! (error <= largestRelativeError))
        {
            std::printf ("wrong output: %s at n %zu, relative error %.3g\n", nativeName, n, error);
            wrongOutput = true;
        }
        benchmark::RegisterBenchmark (nativeNameOf (n).c_str(), nativePairs, n);

        for (const auto& contender : slicedContenders)
        {
            if (n < smallestSlicedLength || ! serves (contender.path, n))
                continue;

            const double slicedError = largestSlicedError (contender, n);
            errors[slicedNameOf (contender, n)] = slicedError;
            if (! (slicedError <= largestRelativeError))
            {
                std::printf ("wrong output: sliced %s at n %zu, relative error %.3g\n", contender.name, n, slicedError);
                wrongOutput = true;
            }
            benchmark::RegisterBenchmark (slicedNameOf (contender, n).c_str(), slicedPairs, contender, n);
        }
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    int targetMisses = 0;
    std::printf ("\n%6s | %10s %10s %10s %10s | %7s %7s | %9s %9s %9s | %9s %9s %9s %9s\n", "n", "ours ns", "fftw ns", "r2c ns", "padded ns",
                 "o/fftw", "o/r2c", "ours f/ns", "fftw f/ns", "r2c f/ns", "ours err", "fftw err", "r2c err", "pad err");
    for (std::size_t n = smallestLength; n <= largestLength; n *= 2)
    {
        const std::string names[4] = { nameOf (contenders[0], n), nameOf (contenders[1], n), nativeNameOf (n), paddedNameOf (n) };
        double times[4] = {}, error[4] = {}, rates[4] = {};
        for (int which = 0; which < 4; ++which)
        {
            const auto found = reporter.times.find (names[which]);
            times[which] = found != reporter.times.end() ? found->second : 0.0;
            error[which] = errors.count (names[which]) > 0 ? errors[names[which]] : 0.0;
            rates[which] = times[which] > 0 ? nominalFlops (n) / times[which] : 0.0;
        }

        const auto ratio = [&] (int peer) { return times[peer] > 0 ? times[0] / times[peer] : 0.0; };
        std::printf ("%6zu | %10.1f %10.1f %10.1f %10.1f | %7.2f %7.2f | %9.1f %9.1f %9.1f | %9.2g %9.2g %9.2g %9.2g\n", n, times[0], times[1],
                     times[2], times[3], ratio (1), ratio (2), rates[0], rates[1], rates[2], error[0], error[1], error[2], error[3]);
        if (times[0] > 0 && (ratio (1) > 1.0 || ratio (2) > 1.0))
            ++targetMisses;
    }

    std::printf ("\nSlicedRealDFT, one slice of each direction per 64 samples of a tail of n/2\n%6s %7s | %10s %10s %10s | %7s | %9s %9s | %9s %9s %9s\n", "n", "slices",
                 "ours ns", "padded ns", "fftw ns", "o/fftw", "ours max", "fftw max", "ours err", "pad err", "fftw err");
    for (std::size_t n = smallestSlicedLength; n <= largestLength; n *= 2)
    {
        double times[3] = {}, error[3] = {}, slowest[3] = {};
        for (int which = 0; which < 3; ++which)
        {
            const auto& contender = slicedContenders[which];
            const auto name = slicedNameOf (contender, n);
            const auto found = reporter.times.find (name);
            times[which] = found != reporter.times.end() ? found->second : 0.0;
            error[which] = errors.count (name) > 0 ? errors[name] : 0.0;
            slowest[which] = times[which] > 0 ? slowestSliceOverMean (contender, n) : 0.0;
        }

        SlicedRealDFT ours;
        const int slices = ours.setSize (n, slicesOf (n), Path::avx512) ? ours.getSliceCount() : 0;
        std::printf ("%6zu %7d | %10.1f %10.1f %10.1f | %7.2f | %9.2f %9.2f | %9.2g %9.2g %9.2g\n", n, slices, times[0], times[1], times[2],
                     times[2] > 0 ? times[0] / times[2] : 0.0, slowest[0], slowest[2], error[0], error[1], error[2]);
        if (times[0] > 0 && times[0] > times[2])
            ++targetMisses;
    }

    return finishBenchmark (! wrongOutput, targetMisses, "lengths where ours is slower than an FFTW", commandLine);
}
