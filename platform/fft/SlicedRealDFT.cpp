#include "platform/fft/SlicedRealDFT.h"

#include "platform/fft/FFTWPlanner.h"
#include "platform/fft/SpectrumPairPass.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <cstring>

// The n/2 = m sample pairs z[j] = x[2j] + i x[2j+1] are a matrix of C rows of R values (m = R C),
// j = j1 + R j2. Four steps give Z[k2 + C k1]:
//   columns: for each j1, a C-point DFT over j2, in place;
//   rows:    multiply row k2 by w_m^(j1 k2), then an R-point DFT along it, written with stride C
//            into a second array, where the result lies in natural order;
// then the pass that separates the bins of the real spectrum (SpectrumPairPass). The inverse runs
// the same steps from the combined pairs back to natural order.

namespace
{
    using Complex = fftwf_complex;

    double log2Of (double value) { return value > 1 ? std::log2 (value) : 1.0; }
}

struct SlicedRealDFT::Plans
{
    std::size_t m = 0, rows = 0, columns = 0;   // m = rows * columns complex values, R = columns
    std::size_t parts = 0;                      // slices per step
    std::size_t span = 0;                       // separated bins per slice
    AlignedArray<Complex> work, natural;
    AlignedArray<Complex> twiddles;             // w_m^(j1 k2) at k2 R + j1
    AlignedArray<float> cosines, sines;         // cos and -sin of 2 pi k / n, k = 0 .. m
    fftwf_plan columnForward = nullptr, columnInverse = nullptr, rowForward = nullptr, rowInverse = nullptr;

    Plans (std::size_t n, std::size_t slicesPerStep)
    {
        m = n / 2;
        const auto bits = static_cast<std::size_t> (std::countr_zero (m));
        columns = std::size_t (1) << ((bits + 1) / 2);
        rows = m / columns;
        parts = std::clamp<std::size_t> (std::bit_floor (std::max<std::size_t> (slicesPerStep, 1)), 1, std::max<std::size_t> (rows / 2, 1));
        span = (m - 1 + parts - 1) / parts;

        work = allocateAligned<Complex> (m);
        natural = allocateAligned<Complex> (m);
        twiddles = allocateAligned<Complex> (m);
        cosines = allocateAligned<float> (m + 1);
        sines = allocateAligned<float> (m + 1);
        if (work == nullptr || natural == nullptr || twiddles == nullptr || cosines == nullptr || sines == nullptr)
            return;

        for (std::size_t k2 = 0; k2 < rows; ++k2)
        {
            for (std::size_t j1 = 0; j1 < columns; ++j1)
            {
                const double angle = -2.0 * std::numbers::pi * static_cast<double> ((j1 * k2) % m) / static_cast<double> (m);
                twiddles[k2 * columns + j1][0] = static_cast<float> (std::cos (angle));
                twiddles[k2 * columns + j1][1] = static_cast<float> (std::sin (angle));
            }
        }

        SpectrumPairPass::fillTwiddles (cosines.get(), sines.get(), n);

        FFTWPlanner::prepareFloat();
        // A slice transforms columns / parts columns, or rows / parts rows, in one call.
        const int columnLength = static_cast<int> (rows), rowLength = static_cast<int> (columns), stride = static_cast<int> (columns);
        const int columnCount = static_cast<int> (columns / parts), rowCount = static_cast<int> (rows / parts);
        // Every slice starts on an even value, which keeps the 16-byte alignment FFTW's vector code wants.
        constexpr unsigned flags = FFTW_MEASURE;
        const int outputStride = static_cast<int> (rows);
        Complex* a = work.get();
        Complex* b = natural.get();
        columnForward = fftwf_plan_many_dft (1, &columnLength, columnCount, a, nullptr, stride, 1, a, nullptr, stride, 1, FFTW_FORWARD, flags);
        columnInverse = fftwf_plan_many_dft (1, &columnLength, columnCount, a, nullptr, stride, 1, a, nullptr, stride, 1, FFTW_BACKWARD, flags);
        rowForward = fftwf_plan_many_dft (1, &rowLength, rowCount, a, nullptr, 1, stride, b, nullptr, outputStride, 1, FFTW_FORWARD, flags);
        rowInverse = fftwf_plan_many_dft (1, &rowLength, rowCount, a, nullptr, 1, stride, b, nullptr, outputStride, 1, FFTW_BACKWARD, flags);
    }

    ~Plans()
    {
        for (auto plan : { columnForward, columnInverse, rowForward, rowInverse })
            if (plan != nullptr)
                fftwf_destroy_plan (plan);
    }

    bool isReady() const noexcept
    {
        return columnForward != nullptr && columnInverse != nullptr && rowForward != nullptr && rowInverse != nullptr;
    }

    /** The steps of a direction as slice ranges: edges, columns, rows, edges; parts slices each. */
    int columnStart() const noexcept { return static_cast<int> (parts); }
    int rowStart() const noexcept { return static_cast<int> (2 * parts); }
    int lastStart() const noexcept { return static_cast<int> (3 * parts); }

    /** Rows part * rows / parts onwards: twiddles, then their transforms into natural order. */
    void rowsOf (std::size_t part, bool inverse) noexcept
    {
        const std::size_t firstRow = part * (rows / parts);
        const std::size_t first = firstRow * columns, count = (rows / parts) * columns;
        Complex* values = work.get() + first;
        const Complex* factors = twiddles.get() + first;
        const float sign = inverse ? -1.0f : 1.0f;
        for (std::size_t j = 0; j < count; ++j)
        {
            const float re = values[j][0], im = values[j][1];
            const float c = factors[j][0], s = sign * factors[j][1];
            values[j][0] = re * c - im * s;
            values[j][1] = re * s + im * c;
        }
        fftwf_execute_dft (inverse ? rowInverse : rowForward, values, natural.get() + firstRow);
    }

    void columnsOf (std::size_t part, bool inverse) noexcept
    {
        Complex* values = work.get() + part * (columns / parts);
        fftwf_execute_dft (inverse ? columnInverse : columnForward, values, values);
    }
};

SlicedRealDFT::SlicedRealDFT() = default;

SlicedRealDFT::~SlicedRealDFT() = default;

bool SlicedRealDFT::setSize (std::size_t n, int slicesPerStep)
{
    if (n == size && plans != nullptr && static_cast<int> (plans->parts) == slicesPerStep)
        return true;

    plans.reset();
    size = 0;
    sliceCount = 0;

    if (n < 16 || (n & (n - 1)) != 0)
        return false;

    auto prepared = std::make_unique<Plans> (n, static_cast<std::size_t> (std::max (slicesPerStep, 1)));
    if (! prepared->isReady())
        return false;

    plans = std::move (prepared);
    size = n;
    sliceCount = static_cast<int> (4 * plans->parts);
    return true;
}

double SlicedRealDFT::getSliceCost (int slice) const noexcept
{
    if (plans == nullptr)
        return 0;

    const auto rows = static_cast<double> (plans->rows), columns = static_cast<double> (plans->columns);
    const auto share = 1.0 / static_cast<double> (plans->parts);
    if (slice < plans->columnStart())
        return 2 * rows * columns * share;
    if (slice < plans->rowStart())
        return 5 * rows * log2Of (rows) * columns * share;
    if (slice < plans->lastStart())
        return (5 * columns * log2Of (columns) + 6 * columns) * rows * share;
    return 20 * static_cast<double> (plans->span);
}

void SlicedRealDFT::forwardSlice (int slice, const float* input, float* real, float* imaginary) noexcept
{
    if (plans == nullptr || slice < 0 || slice >= sliceCount)
        return;

    auto& p = *plans;
    if (slice < p.columnStart())
    {
        const auto count = p.m / p.parts, first = static_cast<std::size_t> (slice) * count;
        std::memcpy (p.work.get() + first, input + 2 * first, count * sizeof (Complex));
    }
    else if (slice < p.rowStart())
    {
        p.columnsOf (static_cast<std::size_t> (slice - p.columnStart()), false);
    }
    else if (slice < p.lastStart())
    {
        p.rowsOf (static_cast<std::size_t> (slice - p.rowStart()), false);
    }
    else
    {
        const auto first = 1 + static_cast<std::size_t> (slice - p.lastStart()) * p.span;
        SpectrumPairPass::separate (p.natural.get(), p.cosines.get(), p.sines.get(), real, imaginary, p.m, first, std::min (first + p.span, p.m));

        if (first == 1)
        {
            // DC and Nyquist: the sums of all samples and of the samples with alternating signs.
            const float evenSum = p.natural[0][0], oddSum = p.natural[0][1];
            real[0] = evenSum + oddSum;
            real[p.m] = evenSum - oddSum;
            imaginary[0] = 0;
            imaginary[p.m] = 0;
        }
    }
}

void SlicedRealDFT::inverseSlice (int slice, const float* real, const float* imaginary, float* output, float scale) noexcept
{
    if (plans == nullptr || slice < 0 || slice >= sliceCount)
        return;

    auto& p = *plans;
    if (slice < p.columnStart())
    {
        const auto first = 1 + static_cast<std::size_t> (slice) * p.span;
        SpectrumPairPass::combine (real, imaginary, p.cosines.get(), p.sines.get(), p.work.get(), scale, p.m, first, std::min (first + p.span, p.m));

        if (first == 1)
        {
            p.work[0][0] = scale * (real[0] + real[p.m]);
            p.work[0][1] = scale * (real[0] - real[p.m]);
        }
    }
    else if (slice < p.rowStart())
    {
        p.columnsOf (static_cast<std::size_t> (slice - p.columnStart()), true);
    }
    else if (slice < p.lastStart())
    {
        p.rowsOf (static_cast<std::size_t> (slice - p.rowStart()), true);
    }
    else
    {
        const auto count = p.m / p.parts, first = static_cast<std::size_t> (slice - p.lastStart()) * count;
        std::memcpy (output + 2 * first, p.natural.get() + first, count * sizeof (Complex));
    }
}
