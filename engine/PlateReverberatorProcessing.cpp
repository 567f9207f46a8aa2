#include "engine/PlateReverberator.h"

#include "engine/PhaseSine.h"
#include "engine/PlateTuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PlateTuning;

namespace
{
    // The modulated reads take a chunk's swing to move by less than a sample: its steepest slope
    // is 2 pi x rate x depth x excursion per second, the excursion at most twice its exact length.
    static_assert (PlateReverberator::maxChunk * 2 * std::numbers::pi * oscillatorRate * oscillatorDepth * 2 * excursionMs * size / 1000 < 1);

    // One tap over a chunk: the run of its line from the older neighbour of the chunk's first
    // read on, read linearly between whole samples and weighted.
    struct TapRun
    {
        const float* run;
        float fraction;
        float weight;
    };

    // Sample by sample, the taps summed in their order; the sums stay in registers.
    template <int count>
    __attribute__ ((always_inline)) inline void sumTaps (const TapRun (&taps)[count], float* sum, int frames) noexcept
    {
        for (int n = 0; n < frames; ++n)
        {
            float s = 0.0f;
            for (int j = 0; j < count; ++j)
            {
                const float newer = taps[j].run[n + 1];
                s += (newer + taps[j].fraction * (taps[j].run[n] - newer)) * taps[j].weight;
            }
            sum[n] = s;
        }
    }

    // Both outputs sign their taps alike; adding or subtracting is what a weight of 1 or -1 gives.
    constexpr bool outputTapAdds[PlateReverberator::tapsPerOutput] = { true, true, false, true, false, false, false };
    static_assert ([] {
        for (const auto& side : outputTapTable)
            for (int j = 0; j < PlateReverberator::tapsPerOutput; ++j)
                if ((side[j].sign > 0.0f) != outputTapAdds[j])
                    return false;
        return true;
    }());

    __attribute__ ((always_inline)) inline void sumOutputTaps (const TapRun (&taps)[PlateReverberator::tapsPerOutput], float* sum,
                                                               int frames) noexcept
    {
        for (int n = 0; n < frames; ++n)
        {
            float s = 0.0f;
            for (int j = 0; j < PlateReverberator::tapsPerOutput; ++j)
            {
                const float newer = taps[j].run[n + 1];
                const float value = newer + taps[j].fraction * (taps[j].run[n] - newer);
                s = outputTapAdds[j] ? s + value : s - value;
            }
            sum[n] = s;
        }
    }

    TapRun tapRun (const DelayLine<float>& line, float delay, float weight, int offset, int frames, float* scratch) noexcept
    {
        const int whole = static_cast<int> (delay);
        return { line.span (offset - whole, frames + 1, scratch), delay - static_cast<float> (whole), weight };
    }
}

// The plate runs in chunks, stage by stage over a whole chunk: no chunk is longer than the
// shortest delay of any recursion (all-pass loops, the tank's cross-feedback, the modulated reads
// and the early-reflection taps), so every delayed sample a stage reads was written before the
// chunk began. Only the one-poles and the oscillator's phase recur from sample to sample; they
// run together in one loop. Each sample's arithmetic is the per-sample plate's, in its order.
void PlateReverberator::process (const float* input, float* output, int frames) noexcept
{
    const float wet = getWetLevel();
    const float dry = getDryLevel();
    const auto chunk = path == Path::avx512 ? &PlateReverberator::processChunkAvx512
                     : path == Path::avx2   ? &PlateReverberator::processChunkAvx2
                                            : &PlateReverberator::processChunkBaseline;
    // The output may be the input: each sample is read before its output is written.
    const auto play = [&] (const float* sums, int at, int count)
    {
        for (int n = 0; n < count; ++n)
            output[at + n] = wet * sums[n] + dry * input[at + n];
    };
    for (int done = 0; done < frames;)
    {
        if (readyCount > 0)
        {
            // Sums made ahead play; their input waits for the next chunk.
            const int count = std::min (readyCount, frames - done);
            std::copy (input + done, input + done + count, pendingInput + pendingCount);
            pendingCount += count;
            play (readySums + readyStart, done, count);
            readyStart += count;
            readyCount -= count;
            done += count;
            continue;
        }

        // Every sum made has played: the waiting input and new samples up to a chunk go through
        // the plate, which makes their sums aheadFrames samples on, the first for this sample.
        const int count = std::min (chunkFrames - pendingCount, frames - done);
        std::copy (input + done, input + done + count, pendingInput + pendingCount);
        (this->*chunk) (pendingInput, readySums, pendingCount + count);
        readyStart = count;
        readyCount = pendingCount;
        pendingCount = 0;
        play (readySums, done, count);
        done += count;
    }
}

// v = x - g z into the line, y = z + g v: the line's delay reaches past the chunk, so z is the
// line's run from before it and does not overlap the run v fills; input and output are apart too.
__attribute__ ((always_inline)) inline void PlateReverberator::allPassChunk (AllPass which, const float* __restrict input,
                                                                              float* __restrict output, int frames) noexcept
{
    AllPassFilter<float>& allPass = allPasses[which];
    DelayLine<float>& line = allPass.getLine();
    const float g = allPass.BaseCombFilter<float>::getGain();   // no virtual call per chunk
    const float* __restrict z = line.span (-line.getDelay(), frames, scratchSlot (0));
    float* __restrict v = line.blockToWrite (frames, scratchSlot (1));
    for (int n = 0; n < frames; ++n)
    {
        v[n] = input[n] - g * z[n];
        output[n] = z[n] + g * v[n];
    }
    line.commitBlock (v, frames);
    line.advance (frames);
}

// A tank all-pass without its feed-forward term, fed by the diffused input and the other half's
// feedback times the decay, and read between samples where the oscillator says:
// at base + swing behind the sample just written. Both the delayed sample and the modulated reads
// lie in one window that ends before the chunk: from the line's delay (base + excursion) plus two
// back, to the base back from the chunk's last sample. Within a chunk the swing moves by far less
// than a sample, so each read lies at one of two whole delays: the shorter one or the next.
__attribute__ ((always_inline)) inline void PlateReverberator::modulatedAllPassChunk (AllPass which, Side side,
                                                                                       const float* __restrict diffused,
                                                                                       const float* __restrict feedback,
                                                                                       const float* __restrict swing,
                                                                                       float* __restrict output, int frames) noexcept
{
    AllPassFilter<float>& allPass = allPasses[which];
    DelayLine<float>& line = allPass.getLine();
    const float g = allPass.BaseCombFilter<float>::getGain();   // no virtual call per chunk
    const int delay = line.getDelay();
    const float* __restrict window = line.span (-delay - 2, frames + excursion + 2, scratchSlot (0));
    const auto base = static_cast<float> (modulatedBases[side]);

    float* __restrict v = line.blockToWrite (frames, scratchSlot (1));
    for (int n = 0; n < frames; ++n)
        v[n] = (diffused[n] + decay * feedback[n]) - g * window[n + 2];

    int shorter = delay;
    for (int n = 0; n < frames; ++n)
        shorter = std::min (shorter, static_cast<int> (base + swing[n]));
    // Sample n's neighbours at the shorter delay are nearest[n] and nearest[n - 1].
    const float* __restrict nearest = window + (delay + 2 - shorter);
    for (int n = 0; n < frames; ++n)
    {
        const float t = base + swing[n];
        const int whole = static_cast<int> (t);
        const bool further = whole != shorter;
        const float newer = further ? nearest[n - 1] : nearest[n];
        const float older = further ? nearest[n - 2] : nearest[n - 1];
        output[n] = newer + (t - static_cast<float> (whole)) * (older - newer);
    }
    line.commitBlock (v, frames);
    line.advance (frames);
}

// One half of the tank: the modulated all-pass into its delay, then the damped signal, times the
// decay, through the second all-pass into the delay that feeds the other half.
__attribute__ ((always_inline)) inline void PlateReverberator::tankHalfChunk (Side side, const float* diffused, const float* feedback,
                                                                               const float* decayed, const float* swing,
                                                                               int frames) noexcept
{
    DelayLine<float>& first = tankDelays[side == left ? 0 : 2];
    float* modulated = first.blockToWrite (frames, scratchSlot (2));
    modulatedAllPassChunk (side == left ? tankA : tankC, side, diffused, feedback, swing, modulated, frames);
    first.commitBlock (modulated, frames);
    first.advance (frames);

    DelayLine<float>& second = tankDelays[side == left ? 1 : 3];
    float* smeared = second.blockToWrite (frames, scratchSlot (2));
    allPassChunk (side == left ? tankB : tankD, decayed, smeared, frames);
    second.commitBlock (smeared, frames);
    second.advance (frames);
}

__attribute__ ((always_inline)) inline void PlateReverberator::processChunk (const float* x, float* sums, int frames) noexcept
{
    // The chunk's wet sums are those of the samples aheadFrames on: every tap reads that much nearer.
    const auto ahead = static_cast<float> (aheadFrames);

    // Early reflections: taps read before the chunk enters the lines (every tap reaches past it).
    float early[2][maxChunk];
    for (int side = 0; side < 2; ++side)
    {
        DelayLine<float>& line = reflections[side].getLine();
        TapRun taps[reflectionsPerSide];
        for (int j = 0; j < reflectionsPerSide; ++j)
            taps[j] = tapRun (line, reflections[side].getTapDelay (j) - ahead, reflections[side].getTapGain (j), -1, frames, scratchSlot (j));
        sumTaps (taps, early[side], frames);
        line.writeBlock (x, frames);
        line.advance (frames);
    }

    // The pre-delay is shorter than a chunk: the chunk goes in first (the line has room for it),
    // then the run a delay behind it comes back.
    preDelay.writeBlock (x, frames);
    const float* preDelayed = preDelay.span (-preDelay.getDelay(), frames, scratchSlot (2));
    preDelay.advance (frames);

    // The one-poles, each fed from before the chunk (the tank's damping reads D1 and D3 a whole
    // delay back, its output taken times the decay), and the oscillator's phase at each sample
    // before it moves on.
    float bandwidth[maxChunk], decayed[2][maxChunk], phases[maxChunk];
    const float* tankOut[2] = { tankDelays[0].span (-tankDelays[0].getDelay(), frames, scratchSlot (0)),
                                tankDelays[2].span (-tankDelays[2].getDelay(), frames, scratchSlot (1)) };
    // Coefficients and states taken field by field into locals: a copy of the whole structs is
    // a block copy whose stores the scalar loads that follow cannot be forwarded from.
    float in[onePoleCount], back[onePoleCount], state[onePoleCount];
    for (int i = 0; i < onePoleCount; ++i)
    {
        in[i] = onePoles[i].input;
        back[i] = onePoles[i].feedback;
        state[i] = onePoles[i].state;
    }
    const auto pole = [&] (int i, float value) { return state[i] = in[i] * value + back[i] * state[i]; };
    float phase = oscillatorPhase;
    for (int n = 0; n < frames; ++n)
    {
        bandwidth[n] = pole (bandwidthFilter, preDelayed[n]);
        decayed[left][n] = decay * pole (dampingLeft, tankOut[left][n]);
        decayed[right][n] = decay * pole (dampingRight, tankOut[right][n]);
        early[left][n] = pole (reflectionsLeft, early[left][n]);
        early[right][n] = pole (reflectionsRight, early[right][n]);
        phases[n] = phase;
        phase += oscillatorIncrement;
        if (phase >= 1.0f)
            phase -= std::trunc (phase);
    }
    for (int i = 0; i < onePoleCount; ++i)
        onePoles[i].state = state[i];
    oscillatorPhase = phase;

    float swing[maxChunk];
    sineOfPhases (phases, swing, frames);
    const auto depth = static_cast<float> (excursion);
    for (int n = 0; n < frames; ++n)
        swing[n] = depth * (oscillatorCentre + oscillatorDepth * swing[n]);

    float diffused[maxChunk], between[maxChunk];
    allPassChunk (diffuser1, bandwidth, diffused, frames);
    allPassChunk (diffuser2, diffused, between, frames);
    allPassChunk (diffuser3, between, diffused, frames);
    allPassChunk (diffuser4, diffused, between, frames);

    // Each half is fed by the other's last delay as it stood before either half wrote.
    const float* feedback[2] = { tankDelays[3].span (-tankDelays[3].getDelay(), frames, scratchSlot (3)),
                                 tankDelays[1].span (-tankDelays[1].getDelay(), frames, scratchSlot (4)) };
    tankHalfChunk (left, between, feedback[left], decayed[left], swing, frames);
    tankHalfChunk (right, between, feedback[right], decayed[right], swing, frames);

    // The output taps see each line as it stood after the write of their own sample.
    float sum[2][maxChunk];
    for (int side = 0; side < 2; ++side)
    {
        TapRun taps[tapsPerOutput];
        for (int j = 0; j < tapsPerOutput; ++j)
            taps[j] = tapRun (*outputTapLines[side][j], outputTaps[side][j] - ahead, outputTapTable[side][j].sign, -frames, frames,
                              scratchSlot (j));
        sumOutputTaps (taps, sum[side], frames);
    }
    for (int n = 0; n < frames; ++n)
    {
        const float outLeft = outputGain * sum[left][n];
        const float outRight = outputGain * sum[right][n];
        sums[n] = reflectionLevel * early[left][n] + reflectionLevel * early[right][n] + outLeft + outRight;
    }
}

// The full chunk lengths are built with their length fixed, so that no loop keeps a remainder;
// other lengths (chunks cut short by a call's end, very low rates) take the general build.
__attribute__ ((always_inline)) inline void PlateReverberator::processAnyChunk (const float* input, float* sums, int frames) noexcept
{
    static_assert (maxChunk == 64);
    if (frames == 64)
        processChunk (input, sums, 64);
    else if (frames == 32)
        processChunk (input, sums, 32);
    else
        processChunk (input, sums, frames);
}

// The chunk built for each path, every stage inlined into each build. The file is built without
// fused multiply-adds, so every product and sum rounds as written: all paths give the same samples.
void PlateReverberator::processChunkBaseline (const float* input, float* sums, int frames) noexcept
{
    processAnyChunk (input, sums, frames);
}

__attribute__ ((target ("avx2")))
void PlateReverberator::processChunkAvx2 (const float* input, float* sums, int frames) noexcept
{
    processAnyChunk (input, sums, frames);
}

// GCC otherwise keeps to 256-bit vectors; Clang takes no width in a target attribute.
#if defined(__clang__)
__attribute__ ((target ("avx512f,avx512dq")))
#else
__attribute__ ((target ("avx512f,avx512dq,prefer-vector-width=512")))
#endif
void PlateReverberator::processChunkAvx512 (const float* input, float* sums, int frames) noexcept
{
    processAnyChunk (input, sums, frames);
}
