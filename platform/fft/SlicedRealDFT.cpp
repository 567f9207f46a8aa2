#include "platform/fft/SlicedRealDFT.h"

#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/FFTWPlanner.h"
#include "platform/fft/SpectrumPairPass.h"

#include <fftw3.h>
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <cstring>
#include <vector>

// On our own code, a direction's groups are counted over all its passes in order, and slice s
// runs groups edges[s] .. edges[s+1] - 1, however many passes that takes in.
//
// On FFTW's, the n/2 = m sample pairs z[j] = x[2j] + i x[2j+1] are a matrix of C rows of R values (m = R C),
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

    /** values[j] *= factors[j], or by their conjugates, two complex values per SSE2 vector (count is
        even), so that the loop does not wait for the optimiser to vectorise it. */
    void multiplyByTwiddles (Complex* values, const Complex* factors, std::size_t count, bool conjugate) noexcept
    {
        auto* v = reinterpret_cast<float*> (values);
        const auto* f = reinterpret_cast<const float*> (factors);
        const float sign = conjugate ? -1.0f : 1.0f;
        const __m128 signs = _mm_setr_ps (-sign, sign, -sign, sign);
        for (std::size_t j = 0; j < 2 * count; j += 4)
        {
            const __m128 value = _mm_load_ps (v + j), factor = _mm_load_ps (f + j);
            const __m128 cosines = _mm_shuffle_ps (factor, factor, _MM_SHUFFLE (2, 2, 0, 0));
            const __m128 sines = _mm_mul_ps (_mm_shuffle_ps (factor, factor, _MM_SHUFFLE (3, 3, 1, 1)), signs);
            const __m128 swapped = _mm_shuffle_ps (value, value, _MM_SHUFFLE (2, 3, 0, 1));
            // (re c - im s, im c + re s)
            _mm_store_ps (v + j, _mm_add_ps (_mm_mul_ps (value, cosines), _mm_mul_ps (swapped, sines)));
        }
    }
}

struct SlicedRealDFT::Passes
{
    struct Direction
    {
        std::vector<std::size_t> passStarts;   // the first group of each pass, then the count of all
        std::vector<std::size_t> edges;        // the first group of each slice, then the count of all
        std::vector<double> sliceCosts;

        template <typename RunGroups>
        void runSlice (int slice, RunGroups&& runGroups) const noexcept
        {
            const std::size_t first = edges[static_cast<std::size_t> (slice)], end = edges[static_cast<std::size_t> (slice) + 1];
            for (std::size_t pass = 0; pass + 1 < passStarts.size() && passStarts[pass] < end; ++pass)
            {
                const std::size_t start = passStarts[pass], stop = passStarts[pass + 1];
                if (stop > first)
                    runGroups (static_cast<int> (pass), std::max (first, start) - start, std::min (end, stop) - start);
            }
        }
    };

    Avx512RealFFT fft;
    Direction forward, inverse;

    // Below this, the passes have too few groups to cut into four quarters of slices.
    static constexpr std::size_t smallestSize = 2 * Avx512RealFFT::slicedSmallestSize;

    /** Four slices for each group of the radix-16 stage, the dearest of all, which no slice can
        split. */
    static std::size_t mostSlices (std::size_t n) { return 4 * n / Avx512RealFFT::slicedSmallestSize; }

    bool prepare (std::size_t n, std::size_t slices)
    {
        if (! fft.setSize (n) || fft.getPassCount (false) == 0)
            return false;

        forward = directionOf (false, slices);
        inverse = directionOf (true, slices);
        return true;
    }

    /** Slices of about equal cost, except that the first pass, which reads the input (forward)
        or the spectrum (inverse), must be done by the end of the first quarter of them, and the
        last pass, which writes the outputs, must not start before the last quarter; of two
        slices, the first and the last. */
    Direction directionOf (bool inverted, std::size_t slices) const
    {
        Direction direction;
        std::vector<double> costBefore { 0.0 };   // of the groups before each group
        direction.passStarts.push_back (0);
        for (int pass = 0; pass < fft.getPassCount (inverted); ++pass)
        {
            const std::size_t groups = fft.getGroupCount (pass, inverted);
            const double cost = fft.getGroupCost (pass, inverted);
            for (std::size_t g = 0; g < groups; ++g)
                costBefore.push_back (costBefore.back() + cost);
            direction.passStarts.push_back (direction.passStarts.back() + groups);
        }

        const std::size_t total = direction.passStarts.back();
        const std::size_t lastPass = direction.passStarts[direction.passStarts.size() - 2];
        direction.edges.push_back (0);
        if (slices == 2)
        {
            direction.edges.push_back (nearestEdge (costBefore, costBefore.back() / 2, direction.passStarts[1], lastPass));
            direction.edges.push_back (total);
        }
        else
        {
            const std::size_t quarter = slices / 4;
            const std::size_t firstCut = std::max (nearestEdge (costBefore, costBefore.back() / 4, quarter, total - 3 * quarter), direction.passStarts[1]);
            const std::size_t lastCut = std::min (nearestEdge (costBefore, costBefore.back() * 3 / 4, firstCut + 2 * quarter, total - quarter), lastPass);
            cutEvenly (costBefore, firstCut, quarter, direction.edges);
            cutEvenly (costBefore, lastCut, 2 * quarter, direction.edges);
            cutEvenly (costBefore, total, quarter, direction.edges);
        }
        for (std::size_t s = 0; s < slices; ++s)
            direction.sliceCosts.push_back (costBefore[direction.edges[s + 1]] - costBefore[direction.edges[s]]);
        return direction;
    }

    /** The group from low to high whose cost before it comes nearest the target. */
    static std::size_t nearestEdge (const std::vector<double>& costBefore, double target, std::size_t low, std::size_t high)
    {
        std::size_t best = low;
        for (std::size_t g = low; g <= high; ++g)
            if (std::abs (costBefore[g] - target) < std::abs (costBefore[best] - target))
                best = g;
        return best;
    }

    /** Edges of count more slices, from the last edge to end. */
    static void cutEvenly (const std::vector<double>& costBefore, std::size_t end, std::size_t count, std::vector<std::size_t>& edges)
    {
        const std::size_t first = edges.back();
        for (std::size_t i = 1; i <= count; ++i)
        {
            const double target = costBefore[first] + (costBefore[end] - costBefore[first]) * static_cast<double> (i) / static_cast<double> (count);
            const std::size_t low = std::min (edges.back() + 1, end), high = std::max (end - (count - i), low);
            edges.push_back (nearestEdge (costBefore, target, low, high));
        }
    }
};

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
        // A column slice must start on an even column, so that every slice keeps FFTW's alignment.
        const std::size_t mostParts = std::max<std::size_t> (std::min (rows, columns / 2), 1);
        parts = std::clamp<std::size_t> (std::bit_floor (std::max<std::size_t> (slicesPerStep, 1)), 1, mostParts);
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
        multiplyByTwiddles (values, factors, count, inverse);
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

bool SlicedRealDFT::servesOnOwnPasses (std::size_t n) noexcept
{
    return Avx512RealFFT::isSupported() && n >= Passes::smallestSize && n <= Avx512RealFFT::largestSize && (n & (n - 1)) == 0;
}

bool SlicedRealDFT::setSize (std::size_t n, int slices, Path path)
{
    plans.reset();
    passes.reset();
    size = 0;
    sliceCount = 0;

    if (n < 16 || (n & (n - 1)) != 0)
        return false;

    const auto requested = std::bit_floor (static_cast<std::size_t> (std::max (slices, 2)));
    const bool ours = servesOnOwnPasses (n);
    if (path == Path::avx512 && ! ours)
        return false;

    if (ours && path != Path::fftw)
    {
        auto prepared = std::make_unique<Passes>();
        const auto count = std::min (requested, Passes::mostSlices (n));
        if (! prepared->prepare (n, count))
            return false;

        passes = std::move (prepared);
        size = n;
        sliceCount = static_cast<int> (count);
        return true;
    }

    auto prepared = std::make_unique<Plans> (n, std::max<std::size_t> (requested / 4, 1));
    if (! prepared->isReady())
        return false;

    plans = std::move (prepared);
    size = n;
    sliceCount = static_cast<int> (4 * plans->parts);
    return true;
}

double SlicedRealDFT::getSliceCost (int slice, bool inverse) const noexcept
{
    if (slice < 0 || slice >= sliceCount)
        return 0;
    if (passes != nullptr)
        return (inverse ? passes->inverse : passes->forward).sliceCosts[static_cast<std::size_t> (slice)];

    // FFTW's inverse combines the bins in its first step and copies the samples in its last: the
    // forward's last and first steps, the other way round.
    const auto rows = static_cast<double> (plans->rows), columns = static_cast<double> (plans->columns);
    const auto share = 1.0 / static_cast<double> (plans->parts);
    const int step = slice / static_cast<int> (plans->parts);
    switch (inverse && (step == 0 || step == 3) ? 3 - step : step)
    {
        case 0:  return 2 * rows * columns * share;
        case 1:  return 5 * rows * log2Of (rows) * columns * share;
        case 2:  return (5 * columns * log2Of (columns) + 6 * columns) * rows * share;
        default: return 20 * static_cast<double> (plans->span);
    }
}

void SlicedRealDFT::forwardSlice (int slice, const float* input, float* real, float* imaginary) noexcept
{
    forwardSliceOf (slice, input, false, real, imaginary);
}

void SlicedRealDFT::forwardZeroPaddedSlice (int slice, const float* input, float* real, float* imaginary) noexcept
{
    forwardSliceOf (slice, input, true, real, imaginary);
}

void SlicedRealDFT::forwardSliceOf (int slice, const float* input, bool zeroPadded, float* real, float* imaginary) noexcept
{
    if (slice < 0 || slice >= sliceCount)
        return;

    if (passes != nullptr)
    {
        auto& fft = passes->fft;
        passes->forward.runSlice (slice, [&] (int pass, std::size_t first, std::size_t end)
        {
            fft.forwardGroups (pass, first, end, input, zeroPadded, real, imaginary);
        });
        return;
    }

    auto& p = *plans;
    if (slice < p.columnStart())
    {
        // The pairs of the zeros of a padded input are cleared, not read.
        const auto count = p.m / p.parts, first = static_cast<std::size_t> (slice) * count;
        const auto read = zeroPadded ? std::min (count, p.m / 2 - std::min (first, p.m / 2)) : count;
        std::memcpy (p.work.get() + first, input + 2 * first, read * sizeof (Complex));
        std::memset (p.work.get() + first + read, 0, (count - read) * sizeof (Complex));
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
    if (slice < 0 || slice >= sliceCount)
        return;

    if (passes != nullptr)
    {
        auto& fft = passes->fft;
        passes->inverse.runSlice (slice, [&] (int pass, std::size_t first, std::size_t end)
        {
            fft.inverseGroups (pass, first, end, real, imaginary, output, scale);
        });
        return;
    }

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
