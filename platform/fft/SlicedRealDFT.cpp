#include "platform/fft/SlicedRealDFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

// The n/2 = m sample pairs z[j] = x[2j] + i x[2j+1] are a matrix of C rows of R values (m = R C),
// j = j1 + R j2. Four steps give Z[k2 + C k1] at row k2, column k1:
//   columns: for each j1, a C-point DFT over j2;
//   rows:    multiply row k2 by w_m^(j1 k2), then an R-point DFT along it;
// the result lies transposed, so the pass that separates X[k] = E[k] + w_n^k O[k] (and combines
// the other way) reads and writes Z[k] at position (k mod C) R + k / C.

namespace
{
    using Complex = fftwf_complex;

    void preparePlanner()
    {
        // Other plug-ins in the host process may plan at the same time as we do.
        static std::once_flag once;
        std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
    }

    double log2Of (double value) { return value > 1 ? std::log2 (value) : 1.0; }
}

struct SlicedRealDFT::Plans
{
    std::size_t m = 0, rows = 0, columns = 0;   // m = rows * columns complex values, R = columns
    std::size_t span = 0;                       // separated bins per slice
    AlignedArray<Complex> work;
    AlignedArray<Complex> twiddles;             // w_m^(j1 k2) at k2 R + j1
    AlignedArray<float> cosines, sines;         // cos and -sin of 2 pi k / n, k = 0 .. m
    fftwf_plan columnForward = nullptr, columnInverse = nullptr, rowForward = nullptr, rowInverse = nullptr;

    explicit Plans (std::size_t n)
    {
        m = n / 2;
        const auto bits = static_cast<int> (std::log2 (static_cast<double> (m)) + 0.5);
        columns = std::size_t (1) << ((bits + 1) / 2);
        rows = m / columns;
        span = (m / 2 + 1 + rows - 1) / rows;

        work = allocateAligned<Complex> (m);
        twiddles = allocateAligned<Complex> (m);
        cosines = allocateAligned<float> (m + 1);
        sines = allocateAligned<float> (m + 1);
        if (work == nullptr || twiddles == nullptr || cosines == nullptr || sines == nullptr)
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

        for (std::size_t k = 0; k <= m; ++k)
        {
            const double angle = 2.0 * std::numbers::pi * static_cast<double> (k) / static_cast<double> (n);
            cosines[k] = static_cast<float> (std::cos (angle));
            sines[k] = static_cast<float> (-std::sin (angle));
        }

        preparePlanner();
        const int columnLength = static_cast<int> (rows), rowLength = static_cast<int> (columns), stride = static_cast<int> (columns);
        constexpr unsigned flags = FFTW_MEASURE | FFTW_UNALIGNED;   // slices start anywhere in the work array
        Complex* a = work.get();
        columnForward = fftwf_plan_many_dft (1, &columnLength, 1, a, nullptr, stride, 0, a, nullptr, stride, 0, FFTW_FORWARD, flags);
        columnInverse = fftwf_plan_many_dft (1, &columnLength, 1, a, nullptr, stride, 0, a, nullptr, stride, 0, FFTW_BACKWARD, flags);
        rowForward = fftwf_plan_many_dft (1, &rowLength, 1, a, nullptr, 1, 0, a, nullptr, 1, 0, FFTW_FORWARD, flags);
        rowInverse = fftwf_plan_many_dft (1, &rowLength, 1, a, nullptr, 1, 0, a, nullptr, 1, 0, FFTW_BACKWARD, flags);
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

    std::size_t transposed (std::size_t k) const noexcept { return (k % rows) * columns + k / rows; }

    /** The steps of a direction as slice ranges: edges, columns, rows, edges. */
    int columnStart() const noexcept { return static_cast<int> (rows); }
    int rowStart() const noexcept { return static_cast<int> (rows + columns); }
    int lastStart() const noexcept { return static_cast<int> (2 * rows + columns); }

    void row (std::size_t k2, bool inverse) noexcept
    {
        Complex* values = work.get() + k2 * columns;
        const Complex* factors = twiddles.get() + k2 * columns;
        const float sign = inverse ? -1.0f : 1.0f;
        for (std::size_t j = 0; j < columns; ++j)
        {
            const float re = values[j][0], im = values[j][1];
            const float c = factors[j][0], s = sign * factors[j][1];
            values[j][0] = re * c - im * s;
            values[j][1] = re * s + im * c;
        }
        fftwf_execute_dft (inverse ? rowInverse : rowForward, values, values);
    }

    void column (std::size_t j1, bool inverse) noexcept
    {
        fftwf_execute_dft (inverse ? columnInverse : columnForward, work.get() + j1, work.get() + j1);
    }

    /** Bin k of the real spectrum from Z[k] and Z[m - k]. */
    void separate (std::size_t k, float* real, float* imaginary) const noexcept
    {
        const Complex& a = work[transposed (k)];
        const Complex& b = work[transposed (m - k)];
        const float sumReal = a[0] + b[0], sumImaginary = a[1] - b[1];
        const float differenceReal = a[0] - b[0], differenceImaginary = a[1] + b[1];
        const float c = cosines[k], s = sines[k];
        real[k] = 0.5f * (sumReal + c * differenceImaginary + s * differenceReal);
        imaginary[k] = 0.5f * (sumImaginary + s * differenceImaginary - c * differenceReal);
    }

    /** Z[k], times scale, from bins k and m - k of the real spectrum. */
    void combine (std::size_t k, const float* real, const float* imaginary, float scale) noexcept
    {
        const float sumReal = real[k] + real[m - k], sumImaginary = imaginary[k] - imaginary[m - k];
        const float differenceReal = real[k] - real[m - k], differenceImaginary = imaginary[k] + imaginary[m - k];
        const float c = cosines[k], s = sines[k];
        work[k][0] = scale * (sumReal - (differenceImaginary * c - differenceReal * s));
        work[k][1] = scale * (sumImaginary + (differenceReal * c + differenceImaginary * s));
    }
};

SlicedRealDFT::SlicedRealDFT() = default;

SlicedRealDFT::~SlicedRealDFT() = default;

bool SlicedRealDFT::setSize (std::size_t n)
{
    if (n == size && plans != nullptr)
        return true;

    plans.reset();
    size = 0;
    sliceCount = 0;

    if (n < 16 || (n & (n - 1)) != 0)
        return false;

    auto prepared = std::make_unique<Plans> (n);
    if (! prepared->isReady())
        return false;

    plans = std::move (prepared);
    size = n;
    sliceCount = static_cast<int> (3 * plans->rows + plans->columns);
    return true;
}

double SlicedRealDFT::getSliceCost (int slice) const noexcept
{
    if (plans == nullptr)
        return 0;

    const auto rows = static_cast<double> (plans->rows), columns = static_cast<double> (plans->columns);
    if (slice < plans->columnStart())
        return 2 * columns;
    if (slice < plans->rowStart())
        return 5 * rows * log2Of (rows);
    if (slice < plans->lastStart())
        return 5 * columns * log2Of (columns) + 6 * columns;
    return 20 * static_cast<double> (plans->span);
}

void SlicedRealDFT::forwardSlice (int slice, const float* input, float* real, float* imaginary) noexcept
{
    if (plans == nullptr || slice < 0 || slice >= sliceCount)
        return;

    auto& p = *plans;
    if (slice < p.columnStart())
    {
        const auto first = static_cast<std::size_t> (slice) * p.columns;
        for (std::size_t j = first; j < first + p.columns; ++j)
        {
            p.work[j][0] = input[2 * j];
            p.work[j][1] = input[2 * j + 1];
        }
    }
    else if (slice < p.rowStart())
    {
        p.column (static_cast<std::size_t> (slice - p.columnStart()), false);
    }
    else if (slice < p.lastStart())
    {
        p.row (static_cast<std::size_t> (slice - p.rowStart()), false);
    }
    else
    {
        const auto first = static_cast<std::size_t> (slice - p.lastStart()) * p.span;
        const auto end = std::min (first + p.span, p.m / 2 + 1);
        for (std::size_t k = std::max<std::size_t> (first, 1); k < end; ++k)
        {
            p.separate (k, real, imaginary);
            p.separate (p.m - k, real, imaginary);
        }

        if (first == 0)
        {
            // DC and Nyquist: the sums of all samples and of the samples with alternating signs.
            const float evenSum = p.work[0][0], oddSum = p.work[0][1];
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
        const auto first = static_cast<std::size_t> (slice) * p.span;
        const auto end = std::min (first + p.span, p.m / 2 + 1);
        for (std::size_t k = std::max<std::size_t> (first, 1); k < end; ++k)
        {
            p.combine (k, real, imaginary, scale);
            p.combine (p.m - k, real, imaginary, scale);
        }

        if (first == 0)
        {
            p.work[0][0] = scale * (real[0] + real[p.m]);
            p.work[0][1] = scale * (real[0] - real[p.m]);
        }
    }
    else if (slice < p.rowStart())
    {
        p.column (static_cast<std::size_t> (slice - p.columnStart()), true);
    }
    else if (slice < p.lastStart())
    {
        p.row (static_cast<std::size_t> (slice - p.rowStart()), true);
    }
    else
    {
        const auto first = static_cast<std::size_t> (slice - p.lastStart()) * p.columns;
        for (std::size_t j = first; j < first + p.columns; ++j)
        {
            const Complex& z = p.work[p.transposed (j)];
            output[2 * j] = z[0];
            output[2 * j + 1] = z[1];
        }
    }
}
