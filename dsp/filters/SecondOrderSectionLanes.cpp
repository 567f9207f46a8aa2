/*
 * Runs a chain of second-order sections over up to four lanes of float samples in place, in double
 * precision, with one SIMD lane per audio lane. load copies one lane's coefficients, histories and
 * mixes into slot lane of sections and level; process runs every frame through them; store copies
 * only the histories back. process picks an SSE2 kernel or an AVX2-with-FMA kernel built for AVX2
 * or for AVX-512. For the AVX2 kernels it turns the mixes of sections 0 and 1 into template
 * arguments, so each case drops work it does not need. Kernels keep coefficients and histories in
 * registers for the whole block and write the histories back at the end.
 */
#include "dsp/filters/SecondOrderSectionLanes.h"

#include "dsp/filters/LaneColumns.h"
#include "platform/processor/ProcessorPaths.h"

#include <immintrin.h>

namespace
{
    /** How a section's output is formed: every lane's mix 0 (the input passes), every lane's mix
        1 (the filtered value), or any other mixes (the whole formula, which gives the same for
        0 and 1). */
    enum class Output
    {
        passes,
        filtered,
        mixed
    };

    template <typename Section>
    Output outputOf(const Section& section, int laneCount) noexcept
    {
        bool allZero = true, allOne = true;
        for (int lane = 0; lane < laneCount; ++lane)
        {
            allZero = allZero && section.mix.lane[lane] == 0.0;
            allOne = allOne && section.mix.lane[lane] == 1.0;
        }
        return allZero ? Output::passes : allOne ? Output::filtered : Output::mixed;
    }

    /** Every frame of the lanes through body, in place, a column of all lanes at a time. */
    template <typename Body>
    inline void forEachColumn(float* const* samples, int laneCount, int frames, Body&& body) noexcept
    {
        int i = 0;
        // Blocks of four frames: the lanes' rows become columns of one frame each, body runs on
        // them in frame order (it carries the filter histories from frame to frame), and the
        // columns go back into rows. Lanes from laneCount on load as zeros and are not stored. The
        // last 0 to 3 frames go one column at a time.
        for (; i + 4 <= frames; i += 4)
        {
            __m128 columns[4];
            LaneColumns::loadRows(samples, laneCount, i, columns);
            LaneColumns::transpose(columns);
            for (__m128& column : columns)
                column = body(column);
            LaneColumns::transpose(columns);
            LaneColumns::storeRows(samples, laneCount, i, columns);
        }
        for (; i < frames; ++i)
            LaneColumns::scatter(samples, laneCount, i, body(LaneColumns::gather(samples, laneCount, i)));
    }

    // load() writes single values; one wide read of several narrow writes would wait for them to
    // reach the cache, so the kernels read the lanes as single values.
    inline __m128d pairOf(const double* values) noexcept { return _mm_setr_pd(values[0], values[1]); }

    [[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256d quadOf(const double* values) noexcept
    {
        // The four-lane counterpart of pairOf.
        return _mm256_setr_pd(values[0], values[1], values[2], values[3]);
    }

    //==============================================================================
    // SSE2: two lanes in a register of two doubles, lanes 2 and 3 in a second one when wide.

    struct Pair
    {
        // One section's coefficients, mix and histories for two lanes.
        __m128d b0, b1, b2, a1, a2, mix;
        __m128d x1, x2, y1, y2;
    };

    // The difference equation of SecondOrderSection::processSample for two lanes; the output is
    // dryPart, (1 − mix)·x in single precision, plus mix·v in double.
    inline __m128d stepPair(Pair& s, __m128d x, __m128d dryPart) noexcept
    {
        // y1 last: one multiply and one subtraction from one output to the next.
        __m128d p = _mm_add_pd(_mm_mul_pd(s.b0, x), _mm_mul_pd(s.b1, s.x1));
        p = _mm_add_pd(p, _mm_mul_pd(s.b2, s.x2));
        p = _mm_sub_pd(p, _mm_mul_pd(s.a2, s.y2));
        const __m128d v = _mm_sub_pd(p, _mm_mul_pd(s.a1, s.y1));
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = v;
        return _mm_add_pd(dryPart, _mm_mul_pd(s.mix, v));
    }

    template <typename Section, typename Floats>
    void runSse2(Section* sections, const Floats& level, float* const* samples, int laneCount, int frames) noexcept
    {
        constexpr int count = SecondOrderSectionLanes::sectionsPerLane;
        // wide means lanes 2 and 3 are active; without them the second pair is never stepped, and
        // its histories are stored back as loaded.
        const bool wide = laneCount > 2;
        Pair pairs[count][2];
        __m128 dry[count];
        for (int k = 0; k < count; ++k)
        {
            Section& s = sections[k];
            for (int half = 0; half < 2; ++half)
            {
                const int at = 2 * half;
                pairs[k][half] = { pairOf(s.b0.lane + at), pairOf(s.b1.lane + at), pairOf(s.b2.lane + at),
                                   pairOf(s.a1.lane + at), pairOf(s.a2.lane + at), pairOf(s.mix.lane + at),
                                   pairOf(s.x1.lane + at), pairOf(s.x2.lane + at), pairOf(s.y1.lane + at),
                                   pairOf(s.y2.lane + at) };
            }
            // dry holds 1 − mix per lane in float, as written by load.
            dry[k] = LaneColumns::readSingly(s.dry.lane);
        }
        const __m128 gain = LaneColumns::readSingly(level.lane);

        forEachColumn(samples, laneCount, frames, [&](__m128 x) {
            // Section k's output column is section k + 1's input, and the level multiplies once
            // after the last section.
            for (int k = 0; k < count; ++k)
            {
                const __m128 dryPart = _mm_mul_ps(dry[k], x);
                const __m128d low = stepPair(pairs[k][0], _mm_cvtps_pd(x), _mm_cvtps_pd(dryPart));
                __m128d high = _mm_setzero_pd();
                // Lanes 2 and 3 come from the high half via movehl; when not wide the high half
                // stays zero, and those lanes are never stored.
                if (wide)
                    high = stepPair(pairs[k][1], _mm_cvtps_pd(_mm_movehl_ps(x, x)), _mm_cvtps_pd(_mm_movehl_ps(dryPart, dryPart)));
                x = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
            }
            return _mm_mul_ps(x, gain);
        });

        // Only the histories go back, with aligned stores: each lane array needs 16-byte
        // alignment, which an offset of at = 2 doubles keeps.
        for (int k = 0; k < count; ++k)
            for (int half = 0; half < 2; ++half)
            {
                const int at = 2 * half;
                _mm_store_pd(sections[k].x1.lane + at, pairs[k][half].x1);
                _mm_store_pd(sections[k].x2.lane + at, pairs[k][half].x2);
                _mm_store_pd(sections[k].y1.lane + at, pairs[k][half].y1);
                _mm_store_pd(sections[k].y2.lane + at, pairs[k][half].y2);
            }
    }

    //==============================================================================
    // AVX2 with FMA: the four lanes in one register of four doubles.

    struct Quad
    {
        // One section for four lanes; dry is 1 − mix in float, as in the SSE2 kernel.
        __m256d b0, b1, b2, a1, a2, mix;
        __m256d x1, x2, y1, y2;
        __m128 dry;
    };

    /** One frame of one section; x in single precision and as double, both updated to the output. */
    template <Output output>
    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void stepQuad(Quad& s, __m128& x, __m256d& wide) noexcept
    {
        // The difference equation by fused multiply-adds, with b2·x2 first and −a1·y1 last.
        __m256d p = _mm256_mul_pd(s.b2, s.x2);
        p = _mm256_fmadd_pd(s.b1, s.x1, p);
        p = _mm256_fmadd_pd(s.b0, wide, p);
        p = _mm256_fnmadd_pd(s.a2, s.y2, p);
        const __m256d v = _mm256_fnmadd_pd(s.a1, s.y1, p);
        s.x2 = s.x1;
        s.x1 = wide;
        s.y2 = s.y1;
        s.y1 = v;
        // A section that passes still advances its histories but leaves x and wide as its input,
        // so the next section sees that same input.
        if constexpr (output == Output::passes)
            return;
        if constexpr (output == Output::filtered)
            x = _mm256_cvtpd_ps(v);
        else
            x = _mm256_cvtpd_ps(_mm256_fmadd_pd(s.mix, v, _mm256_cvtps_pd(_mm_mul_ps(s.dry, x))));
        // wide is rebuilt from the rounded float, so the next section's double input matches the
        // float one.
        wide = _mm256_cvtps_pd(x);
    }

    /** The AVX2 kernel, inlined into a caller built for AVX2 or for AVX-512 (whose 32 registers
        hold every coefficient and history at once). */
    template <Output first, Output second, typename Section, typename Floats>
    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void runQuads(Section* sections, const Floats& level,
                                                                           float* const* samples, int laneCount, int frames) noexcept
    {
        // Sections that all pass their input on leave each lane's samples but for its level.
        constexpr bool follow = first == Output::passes && second == Output::passes;
        Quad quads[2];
        for (int k = 0; k < 2; ++k)
        {
            const Section& s = sections[k];
            quads[k] = { quadOf(s.b0.lane), quadOf(s.b1.lane), quadOf(s.b2.lane),
                         quadOf(s.a1.lane), quadOf(s.a2.lane), quadOf(s.mix.lane),
                         quadOf(s.x1.lane), quadOf(s.x2.lane), quadOf(s.y1.lane),
                         quadOf(s.y2.lane), LaneColumns::readSingly(s.dry.lane) };
        }
        const __m128 gain = LaneColumns::readSingly(level.lane);
        // Each lane's level across a whole row, for scaling rows before they are transposed.
        __m128 laneGains[4];
        for (int lane = 0; lane < 4; ++lane)
            laneGains[lane] = _mm_set1_ps(level.lane[lane]);

        int i = 0;
        for (; i + 4 <= frames; i += 4)
        {
            __m128 rows[4];
            LaneColumns::loadRows(samples, laneCount, i, rows);
            // When both sections pass, each row scaled by its lane's level is the output and is
            // stored at once. The columns are still stepped, only to advance the histories, and
            // are not stored back.
            if constexpr (follow)
                for (int lane = 0; lane < laneCount; ++lane)
                    _mm_storeu_ps(samples[lane] + i, _mm_mul_ps(rows[lane], laneGains[lane]));
            LaneColumns::transpose(rows);
            for (__m128& column : rows)
            {
                // Every lane's frame i + n in double; the second section takes the first section's
                // output.
                __m256d wide = _mm256_cvtps_pd(column);
                stepQuad<first>(quads[0], column, wide);
                stepQuad<second>(quads[1], column, wide);
                column = _mm_mul_ps(column, gain);
            }
            if constexpr (follow)
                continue;
            LaneColumns::transpose(rows);
            LaneColumns::storeRows(samples, laneCount, i, rows);
        }
        // The last 0 to 3 frames go through gather and scatter. The follow case takes the same
        // column path here, and since passing sections leave x unchanged, the result is again the
        // input times the level.
        for (; i < frames; ++i)
        {
            __m128 x = LaneColumns::gather(samples, laneCount, i);
            __m256d wide = _mm256_cvtps_pd(x);
            stepQuad<first>(quads[0], x, wide);
            stepQuad<second>(quads[1], x, wide);
            LaneColumns::scatter(samples, laneCount, i, _mm_mul_ps(x, gain));
        }

        for (int k = 0; k < 2; ++k)
        {
            // _mm256_store_pd needs each history lane array at 32-byte alignment.
            _mm256_store_pd(sections[k].x1.lane, quads[k].x1);
            _mm256_store_pd(sections[k].x2.lane, quads[k].x2);
            _mm256_store_pd(sections[k].y1.lane, quads[k].y1);
            _mm256_store_pd(sections[k].y2.lane, quads[k].y2);
        }
    }

    [[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256d pairs(const double* first, const double* second) noexcept
    {
        // [first[0], first[1], second[0], second[1]]: lanes 0 and 1 of two sections in one
        // register.
        return _mm256_setr_pd(first[0], first[1], second[0], second[1]);
    }

    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void storePairs(double* first, double* second, __m256d values) noexcept
    {
        // The inverse of pairs; each destination needs 16-byte alignment.
        _mm_store_pd(first, _mm256_castpd256_pd128(values));
        _mm_store_pd(second, _mm256_extractf128_pd(values, 1));
    }

    /** One frame of the paired sections (see runPaired): the second sections' output, [o0, o1]. */
    template <Output second>
    [[gnu::target("avx2,fma"), gnu::always_inline]] inline __m128 pairedFrame(Quad& both, __m128 x, __m128 gain) noexcept
    {
        // x is [x0, x1, x0, x1]. Stepping as passes keeps x as the input for both halves while all
        // four histories advance, and the high half of y1 then holds the second sections' v.
        __m256d wide = _mm256_cvtps_pd(x);
        __m128 unchanged = x;
        stepQuad<Output::passes>(both, unchanged, wide);
        // A passing second section outputs its input.
        __m128 output = x;
        if constexpr (second == Output::filtered)
            output = _mm_cvtpd_ps(_mm256_extractf128_pd(both.y1, 1));
        else if constexpr (second == Output::mixed)
            output = _mm_cvtpd_ps(_mm_fmadd_pd(_mm256_extractf128_pd(both.mix, 1), _mm256_extractf128_pd(both.y1, 1),
                                               _mm_cvtps_pd(_mm_mul_ps(both.dry, x))));
        // gain is 0 in lanes 2 and 3, so the result is [o0, o1, 0, 0].
        return _mm_mul_ps(output, gain);
    }

    /**
        Up to two lanes whose first sections all pass their input on: the second sections then take
        that same input, so that the first sections of the two lanes and their second ones share
        one register, [first 0, first 1, second 0, second 1], each frame's input [x0, x1, x0, x1]:
        one section's step a frame instead of two. The output is the second sections'.
    */
    template <Output second, typename Section, typename Floats>
    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void runPaired(Section* sections, const Floats& level,
                                                                            float* const* samples, int laneCount, int frames) noexcept
    {
        const Section& h = sections[0];
        const Section& l = sections[1];
        // sections[0] fills the low half of each register and sections[1] the high half; dry holds
        // only the second sections' values, since only their output is mixed.
        Quad both { pairs(h.b0.lane, l.b0.lane), pairs(h.b1.lane, l.b1.lane), pairs(h.b2.lane, l.b2.lane),
                    pairs(h.a1.lane, l.a1.lane), pairs(h.a2.lane, l.a2.lane), pairs(h.mix.lane, l.mix.lane),
                    pairs(h.x1.lane, l.x1.lane), pairs(h.x2.lane, l.x2.lane), pairs(h.y1.lane, l.y1.lane),
                    pairs(h.y2.lane, l.y2.lane), _mm_setr_ps(l.dry.lane[0], l.dry.lane[1], 0.0f, 0.0f) };
        const __m128 gain = _mm_setr_ps(level.lane[0], level.lane[1], 0.0f, 0.0f);

        int i = 0;
        for (; i + 4 <= frames; i += 4)
        {
            const __m128 laneA = _mm_loadu_ps(samples[0] + i);
            // With one lane, lane b reads as zeros and is never stored.
            const __m128 laneB = laneCount > 1 ? _mm_loadu_ps(samples[1] + i) : _mm_setzero_ps();
            // early = [a0 b0 a1 b1] and late = [a2 b2 a3 b3]; each of the four inputs repeats one
            // frame's pair, such as [a0 b0 a0 b0], in frame order.
            const __m128 early = _mm_unpacklo_ps(laneA, laneB), late = _mm_unpackhi_ps(laneA, laneB);
            __m128 outputs[] = { _mm_movelh_ps(early, early), _mm_movehl_ps(early, early), _mm_movelh_ps(late, late),
                                 _mm_movehl_ps(late, late) };
            for (__m128& x : outputs)
                x = pairedFrame<second>(both, x, gain);
            // [a0 a1 b0 b1] and [a2 a3 b2 b3] back into the rows of lane a and lane b.
            const __m128 firstHalf = _mm_unpacklo_ps(outputs[0], outputs[1]), secondHalf = _mm_unpacklo_ps(outputs[2], outputs[3]);
            _mm_storeu_ps(samples[0] + i, _mm_movelh_ps(firstHalf, secondHalf));
            if (laneCount > 1)
                _mm_storeu_ps(samples[1] + i, _mm_movehl_ps(secondHalf, firstHalf));
        }
        for (; i < frames; ++i)
        {
            // Remaining frames go one at a time as [a, b, a, b].
            const float a = samples[0][i], b = laneCount > 1 ? samples[1][i] : 0.0f;
            alignas(16) float output[4];
            _mm_store_ps(output, pairedFrame<second>(both, _mm_setr_ps(a, b, a, b), gain));
            samples[0][i] = output[0];
            if (laneCount > 1)
                samples[1][i] = output[1];
        }

        // Low halves go back to section 0 and high halves to section 1.
        storePairs(sections[0].x1.lane, sections[1].x1.lane, both.x1);
        storePairs(sections[0].x2.lane, sections[1].x2.lane, both.x2);
        storePairs(sections[0].y1.lane, sections[1].y1.lane, both.y1);
        storePairs(sections[0].y2.lane, sections[1].y2.lane, both.y2);
    }

    template <Output first, Output second, typename Section, typename Floats>
    [[gnu::target("avx2,fma")]] void runAvx2(Section* sections, const Floats& level, float* const* samples, int laneCount,
                                               int frames) noexcept
    {
        // runPaired is taken only when section 0 passes on at most two lanes; if constexpr keeps
        // it out of the other instantiations, which always take runQuads.
        if constexpr (first == Output::passes)
            if (laneCount <= 2)
                return runPaired<second>(sections, level, samples, laneCount, frames);
        runQuads<first, second>(sections, level, samples, laneCount, frames);
    }

    template <Output first, Output second, typename Section, typename Floats>
    [[gnu::target("avx2,fma,avx512f,avx512vl")]] void runAvx512(Section* sections, const Floats& level, float* const* samples,
                                                         int laneCount, int frames) noexcept
    {
        // The same choice as runAvx2; only the compile target differs.
        if constexpr (first == Output::passes)
            if (laneCount <= 2)
                return runPaired<second>(sections, level, samples, laneCount, frames);
        runQuads<first, second>(sections, level, samples, laneCount, frames);
    }

    template <Output first, Output second, typename Section, typename Floats>
    void runQuadsOn(bool avx512Registers, Section* sections, const Floats& level, float* const* samples, int laneCount, int frames) noexcept
    {
        // Turns the runtime register choice into one of the two compiled targets.
        if (avx512Registers)
            runAvx512<first, second>(sections, level, samples, laneCount, frames);
        else
            runAvx2<first, second>(sections, level, samples, laneCount, frames);
    }

    template <Output first, typename Section, typename Floats>
    void runQuadsGiven(Output second, bool avx512Registers, Section* sections, const Floats& level, float* const* samples, int laneCount,
                        int frames) noexcept
    {
        // Turns section 1's Output into a template argument; together with the switch in process,
        // all nine combinations are built for both targets.
        switch (second)
        {
            case Output::passes: runQuadsOn<first, Output::passes>(avx512Registers, sections, level, samples, laneCount, frames); break;
            case Output::filtered: runQuadsOn<first, Output::filtered>(avx512Registers, sections, level, samples, laneCount, frames); break;
            case Output::mixed: runQuadsOn<first, Output::mixed>(avx512Registers, sections, level, samples, laneCount, frames); break;
        }
    }
}

//==============================================================================
void SecondOrderSectionLanes::load(int lane, const RunningSection* chain, const float* mixes, float outputLevel) noexcept
{
    // Writes only slot lane of each section, so lanes can be loaded one by one in any order. mix
    // goes in as double for the kernels and as 1 − mix in float for the dry part.
    for (int k = 0; k < sectionsPerLane; ++k)
    {
        const RunningSection& from = chain[k];
        Section& to = sections[k];
        to.b0.lane[lane] = from.b0;
        to.b1.lane[lane] = from.b1;
        to.b2.lane[lane] = from.b2;
        to.a1.lane[lane] = from.a1;
        to.a2.lane[lane] = from.a2;
        to.x1.lane[lane] = from.x1;
        to.x2.lane[lane] = from.x2;
        to.y1.lane[lane] = from.y1;
        to.y2.lane[lane] = from.y2;
        to.mix.lane[lane] = double(mixes[k]);
        to.dry.lane[lane] = 1.0f - mixes[k];
    }
    // The level multiplies the lane's output after its last section.
    level.lane[lane] = outputLevel;
}

void SecondOrderSectionLanes::store(int lane, RunningSection* chain) const noexcept
{
    // Only histories come back, since no kernel changes coefficients, mixes or levels.
    for (int k = 0; k < sectionsPerLane; ++k)
    {
        const Section& from = sections[k];
        RunningSection& to = chain[k];
        to.x1 = from.x1.lane[lane];
        to.x2 = from.x2.lane[lane];
        to.y1 = from.y1.lane[lane];
        to.y2 = from.y2.lane[lane];
    }
}

SecondOrderSectionLanes::Instructions SecondOrderSectionLanes::bestInstructions() noexcept
{
    // runAvx512's target is "avx2,fma,avx512f,avx512vl", runAvx2's "avx2,fma".
    return ProcessorPaths::canRun(ProcessorPath::avx512Vl) ? avx512
         : ProcessorPaths::canRun(ProcessorPath::avx2Fma)  ? avx2
                                                           : sse2;
}

void SecondOrderSectionLanes::process(float* const* samples, int laneCount, int frames) noexcept
{
    // bestInstructions is asked again on every call.
    process(samples, laneCount, frames, bestInstructions());
}

void SecondOrderSectionLanes::process(float* const* samples, int laneCount, int frames, Instructions instructions) noexcept
{
    // With no lanes or no frames nothing is touched, not even the histories.
    if (laneCount <= 0 || frames <= 0)
        return;
    if (laneCount > maxLanes)
        laneCount = maxLanes;
    // The SSE2 kernel always takes the full mix formula, with no classification.
    if (instructions == sse2)
    {
        runSse2(sections, level, samples, laneCount, frames);
        return;
    }
    const bool wide = instructions == avx512;
    // Both sections are classified over the active lanes only. For example, section 0 with mixes
    // {0, 0} on two lanes leads to the paired kernel.
    const Output second = outputOf(sections[1], laneCount);
    switch (outputOf(sections[0], laneCount))
    {
        case Output::passes: runQuadsGiven<Output::passes>(second, wide, sections, level, samples, laneCount, frames); break;
        case Output::filtered: runQuadsGiven<Output::filtered>(second, wide, sections, level, samples, laneCount, frames); break;
        case Output::mixed: runQuadsGiven<Output::mixed>(second, wide, sections, level, samples, laneCount, frames); break;
    }
}
