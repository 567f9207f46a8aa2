#include "dsp/filters/CascadeLanes.h"

#include "dsp/filters/LaneColumns.h"
#include "platform/processor/ProcessorPaths.h"

#include <utility>

namespace
{
    struct Histories
    {
        __m128 x1, x2, y1, y2;
    };
}

bool CascadeLanes::canRun(const TBaseFilter<float>* const* cascade, int count) noexcept
{
    if (count < 0 || count > maxSections)
        return false;
    for (int k = 0; k < count; ++k)
    {
        const int order = cascade[k]->getOrder();
        if ((order != 1 && order != 2) || cascade[k]->getStateOrder() != 2)
            return false;
    }
    return true;
}

void CascadeLanes::load(int lane, const TBaseFilter<float>* const* cascade, int count) noexcept
{
    Snapshot snapshot;
    take(snapshot, cascade, count);
    load(lane, snapshot);
}

void CascadeLanes::store(int lane, TBaseFilter<float>* const* cascade, int count) const noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const Section& from = sections[k];
        TBaseFilter<float>& to = *cascade[k];
        to.inputHistory.data[1] = from.x1.lane[lane];
        to.inputHistory.data[2] = from.x2.lane[lane];
        to.outputHistory.data[1] = from.y1.lane[lane];
        to.outputHistory.data[2] = from.y2.lane[lane];
    }
}

bool CascadeLanes::take(Snapshot& snapshot, const TBaseFilter<float>* const* cascade, int count) noexcept
{
    if (!canRun(cascade, count))
        return false;
    // The sections past the cascade pass their input on, as a lane never loaded does.
    snapshot = Snapshot {};
    snapshot.count = count;
    snapshot.secondOrders = 0;
    for (int k = 0; k < count; ++k)
    {
        const TBaseFilter<float>& from = *cascade[k];
        const float* b = from.digitalNumerator.data;
        const float* a = from.digitalDenominator.data;
        const bool second = from.getOrder() == 2;
        if (second)
            snapshot.secondOrders |= 1u << k;
        // A first-order section is a second-order one whose z^-2 terms are 0: adding and
        // subtracting those zeros changes no bit of its result.
        snapshot.b0[k] = b[0];
        snapshot.b1[k] = b[1];
        snapshot.b2[k] = second ? b[2] : 0.0f;
        snapshot.a1[k] = a[1];
        snapshot.a2[k] = second ? a[2] : 0.0f;
        snapshot.x1[k] = from.inputHistory.data[1];
        snapshot.x2[k] = from.inputHistory.data[2];
        snapshot.y1[k] = from.outputHistory.data[1];
        snapshot.y2[k] = from.outputHistory.data[2];
    }
    return true;
}

void CascadeLanes::load(int lane, const Snapshot& snapshot) noexcept
{
    // All of them, in straight-line stores: a loop to the count was vectorized behind overlap
    // checks that cost more than the few values it moves.
    #pragma GCC unroll 4
    for (int k = 0; k < maxSections; ++k)
    {
        Section& to = sections[k];
        to.b0.lane[lane] = snapshot.b0[k];
        to.b1.lane[lane] = snapshot.b1[k];
        to.b2.lane[lane] = snapshot.b2[k];
        to.a1.lane[lane] = snapshot.a1[k];
        to.a2.lane[lane] = snapshot.a2[k];
        to.x1.lane[lane] = snapshot.x1[k];
        to.x2.lane[lane] = snapshot.x2[k];
        to.y1.lane[lane] = snapshot.y1[k];
        to.y2.lane[lane] = snapshot.y2[k];
    }
    secondOrders |= snapshot.secondOrders;
    if (snapshot.count > sectionCount)
        sectionCount = snapshot.count;
}

void CascadeLanes::store(int lane, Snapshot& snapshot) const noexcept
{
    for (int k = 0; k < snapshot.count; ++k)
    {
        snapshot.x1[k] = sections[k].x1.lane[lane];
        snapshot.x2[k] = sections[k].x2.lane[lane];
        snapshot.y1[k] = sections[k].y1.lane[lane];
        snapshot.y2[k] = sections[k].y2.lane[lane];
    }
}

void CascadeLanes::setMix(int lane, float dryLevel, float wetLevel) noexcept
{
    dry.lane[lane] = dryLevel;
    wet.lane[lane] = wetLevel;
    mixing = true;
}

namespace
{
    /** The sections' coefficients and histories and the lanes' mix, as vectors. Bit k of
        secondOrders says whether section k is of second order in some lane; where it is not, the
        z^-2 terms are left out, as the first-order sections' own step leaves them out. */
    template <int sectionCount, unsigned secondOrders>
    struct Kernel
    {
        __m128 b0[sectionCount], b1[sectionCount], b2[sectionCount], a1[sectionCount], a2[sectionCount];
        Histories h[sectionCount];
        __m128 dry, wet;
        bool mixing;

        /** One frame of every lane through the cascade, in processSample's order of operations. */
        inline __m128 frame(__m128 x) noexcept
        {
            const __m128 input = x;
            for (int k = 0; k < sectionCount; ++k)
            {
                const bool second = (secondOrders >> k) & 1u;
                Histories& s = h[k];
                __m128 y = _mm_add_ps(_mm_mul_ps(b0[k], x), _mm_mul_ps(b1[k], s.x1));
                if (second)
                    y = _mm_add_ps(y, _mm_mul_ps(b2[k], s.x2));
                y = _mm_sub_ps(y, _mm_mul_ps(a1[k], s.y1));
                if (second)
                    y = _mm_sub_ps(y, _mm_mul_ps(a2[k], s.y2));
                s.x2 = s.x1;
                s.x1 = x;
                s.y2 = s.y1;
                s.y1 = y;
                x = y;
            }
            return mixing ? _mm_add_ps(_mm_mul_ps(input, dry), _mm_mul_ps(x, wet)) : x;
        }

        /** Without outputs, the cascades only follow their inputs. */
        [[gnu::always_inline]] inline void run(const float* const* inputs, float* const* outputs, int laneCount, int frames) noexcept
        {
            int i = 0;
            for (; i + 4 <= frames; i += 4)
            {
                __m128 columns[4];
                LaneColumns::loadRows(inputs, laneCount, i, columns);
                LaneColumns::transpose(columns);
                for (__m128& column : columns)
                    column = frame(column);
                if (outputs == nullptr)
                    continue;
                LaneColumns::transpose(columns);
                LaneColumns::storeRows(outputs, laneCount, i, columns);
            }
            for (; i < frames; ++i)
            {
                const __m128 column = frame(LaneColumns::gather(inputs, laneCount, i));
                if (outputs != nullptr)
                    LaneColumns::scatter(outputs, laneCount, i, column);
            }
        }
    };

    template <typename Section, typename Vector>
    struct Run
    {
        Section* sections;
        const Vector& dry;
        const Vector& wet;
        bool mixing;
        const float* const* inputs;
        float* const* outputs;
        int laneCount;
        int frames;
    };

    template <int sectionCount, unsigned secondOrders, typename Section, typename Vector>
    [[gnu::always_inline]] inline void runKernel(const Run<Section, Vector>& run) noexcept
    {
        Kernel<sectionCount, secondOrders> kernel;
        for (int k = 0; k < sectionCount; ++k)
        {
            const Section& s = run.sections[k];
            kernel.b0[k] = LaneColumns::readSingly(s.b0.lane);
            kernel.b1[k] = LaneColumns::readSingly(s.b1.lane);
            kernel.b2[k] = LaneColumns::readSingly(s.b2.lane);
            kernel.a1[k] = LaneColumns::readSingly(s.a1.lane);
            kernel.a2[k] = LaneColumns::readSingly(s.a2.lane);
            kernel.h[k] = { LaneColumns::readSingly(s.x1.lane), LaneColumns::readSingly(s.x2.lane), LaneColumns::readSingly(s.y1.lane), LaneColumns::readSingly(s.y2.lane) };
        }
        kernel.dry = LaneColumns::readSingly(run.dry.lane);
        kernel.wet = LaneColumns::readSingly(run.wet.lane);
        kernel.mixing = run.mixing;

        kernel.run(run.inputs, run.outputs, run.laneCount, run.frames);

        for (int k = 0; k < sectionCount; ++k)
        {
            Section& s = run.sections[k];
            _mm_store_ps(s.x1.lane, kernel.h[k].x1);
            _mm_store_ps(s.x2.lane, kernel.h[k].x2);
            _mm_store_ps(s.y1.lane, kernel.h[k].y1);
            _mm_store_ps(s.y2.lane, kernel.h[k].y2);
        }
    }

    template <int sectionCount, unsigned secondOrders, typename Section, typename Vector>
    void runWith(const Run<Section, Vector>& run) noexcept
    {
        runKernel<sectionCount, secondOrders>(run);
    }

    /** The same operations in AVX-512's 32 registers, where the sixteen of SSE spill the
        histories and the recursions wait on the stack; the file is built without contracting a
        product and a sum into one operation, which would change the results. */
    template <int sectionCount, unsigned secondOrders, typename Section, typename Vector>
    [[gnu::target("avx512f,avx512vl")]] void runWithWideRegisters(const Run<Section, Vector>& run) noexcept
    {
        runKernel<sectionCount, secondOrders>(run);
    }

    /** The kernel for every pattern of section orders of one section count. */
    template <int sectionCount, typename Section, typename Vector, unsigned... patterns>
    void runPattern(unsigned secondOrders, const Run<Section, Vector>& run, std::integer_sequence<unsigned, patterns...>) noexcept
    {
        using Runner = void (*)(const Run<Section, Vector>&) noexcept;
        static constexpr Runner runners[] = { &runWith<sectionCount, patterns, Section, Vector>... };
        static constexpr Runner wideRunners[] = { &runWithWideRegisters<sectionCount, patterns, Section, Vector>... };
        (ProcessorPaths::canRun(ProcessorPath::avx512Vl) ? wideRunners : runners)[secondOrders](run);
    }

    template <int sectionCount, typename Section, typename Vector>
    void runCount(unsigned secondOrders, const Run<Section, Vector>& run) noexcept
    {
        runPattern<sectionCount>(secondOrders, run, std::make_integer_sequence<unsigned, 1u << sectionCount>());
    }
}

void CascadeLanes::process(const float* const* inputs, float* const* outputs, int laneCount, int frames) noexcept
{
    if (laneCount <= 0 || frames <= 0)
        return;
    if (laneCount > maxLanes)
        laneCount = maxLanes;

    const Run<Section, Vector> run { sections, dry, wet, mixing, inputs, outputs, laneCount, frames };
    switch (sectionCount)
    {
        case 0:   // one section that passes its input on
        case 1: runCount<1>(secondOrders & 1u, run); break;
        case 2: runCount<2>(secondOrders & 3u, run); break;
        case 3: runCount<3>(secondOrders & 7u, run); break;
        default: runCount<4>(secondOrders & 15u, run); break;
    }
}
