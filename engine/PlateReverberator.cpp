#include "engine/PlateReverberator.h"

#include "dsp/delay/SampleCount.h"
#include "engine/PlateTuning.h"
#include "platform/processor/ProcessorPaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    using namespace PlateTuning;

    double samplesOf (double ms, double rate) { return ms * rate / 1000.0; }
    int wholeSamplesOf (double ms, double rate) { return SampleCount::rounded (static_cast<float> (samplesOf (ms, rate))); }

    // A fresh line is built at its length; the rate is set for the record only.
    void setLength (DelayLine<float>& line, float rate, int samples)
    {
        line.setSampleRate (rate);
        line.setDelay (DelayLine<float>::samples, static_cast<float> (samples));
    }

    double cutoffOf (double coefficient)
    {
        return coefficient / (1.0 - coefficient) * tuningRate / (2.0 * std::numbers::pi);
    }
}

PlateReverberator::PlateReverberator (float rate)
    : sampleRate (std::max (rate, lowestRate)),
      preDelay (sampleRate, wholeSamplesOf (preDelayMs, sampleRate)),
      tankDelays { { sampleRate, wholeSamplesOf (tankDelayMs[0], sampleRate) }, { sampleRate, wholeSamplesOf (tankDelayMs[1], sampleRate) },
                   { sampleRate, wholeSamplesOf (tankDelayMs[2], sampleRate) }, { sampleRate, wholeSamplesOf (tankDelayMs[3], sampleRate) } },
      reflections { { wholeSamplesOf (reflectionLineMs, sampleRate), sampleRate },
                    { wholeSamplesOf (reflectionLineMs, sampleRate), sampleRate } },
      allPasses { { sampleRate, wholeSamplesOf (allPassMs[0] * size, sampleRate), allPassGains[0], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[1] * size, sampleRate), allPassGains[1], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[2] * size, sampleRate), allPassGains[2], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[3] * size, sampleRate), allPassGains[3], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[4] * size, sampleRate), allPassGains[4], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[5] * size, sampleRate), allPassGains[5], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[6] * size, sampleRate), allPassGains[6], 1.0f },
                  { sampleRate, wholeSamplesOf (allPassMs[7] * size, sampleRate), allPassGains[7], 1.0f } }
{
    for (int i = 0; i < onePoleCount; ++i)
        onePoles[i] = { cutoffOf (onePoleTuning[i]), 0.0f, 0.0f, 0.0f };

    const DelayLine<float>* lines[] = { &tankDelays[0], &tankDelays[1], &tankDelays[2], &tankDelays[3],
                                        &allPasses[tankB].getLine(), &allPasses[tankD].getLine() };
    for (int side = 0; side < 2; ++side)
    {
        for (int j = 0; j < reflectionsPerSide; ++j)
            reflections[side].addTap (0.0f, reflectionGains[side][j]);
        for (int j = 0; j < tapsPerOutput; ++j)
            outputTapLines[side][j] = lines[outputTapTable[side][j].line];
    }

    setPath (Path::avx512);
    deriveForRate();
}

void PlateReverberator::setSampleRate (float rate)
{
    if (! (rate > 0.0f) || ! std::isfinite (rate))
        return;

    rate = std::max (rate, lowestRate);
    sampleRate = rate;
    setLength (preDelay, rate, wholeSamplesOf (preDelayMs, rate));
    for (int i = 0; i < 4; ++i)
        setLength (tankDelays[i], rate, wholeSamplesOf (tankDelayMs[i], rate));
    for (int i = 0; i < allPassCount; ++i)
        setLength (allPasses[i].getLine(), rate, wholeSamplesOf (allPassMs[i] * size, rate));
    for (auto& line : reflections)
        setLength (line.getLine(), rate, wholeSamplesOf (reflectionLineMs, rate));

    deriveForRate();
}

void PlateReverberator::deriveForRate()
{
    const double rate = sampleRate;
    oscillatorIncrement = oscillatorRate / sampleRate;

    // Each line holds its delay and a chunk (two more for a modulated all-pass's window): no
    // chunk reads further back, and longer buffers would only spread the plate over the cache.
    for (auto& line : tankDelays)
        line.fitRun (maxChunk + 2);
    for (auto& allPass : allPasses)
        allPass.getLine().fitRun (maxChunk + 2);
    for (auto& line : reflections)
        line.getLine().fitRun (maxChunk + 2);

    for (int side = 0; side < 2; ++side)
    {
        for (int j = 0; j < reflectionsPerSide; ++j)
            reflections[side].setTapDelay (j, static_cast<float> (samplesOf (reflectionMs[side][j], rate)));
        for (int j = 0; j < tapsPerOutput; ++j)
            outputTaps[side][j] = static_cast<float> (samplesOf (outputTapTable[side][j].ms * size, rate));
    }

    for (auto& pole : onePoles)
    {
        const double w = 2.0 * std::numbers::pi * pole.cutoff / rate;
        pole.input = static_cast<float> (w / (w + 1.0));
        pole.feedback = 1.0f - pole.input;
    }

    excursion = wholeSamplesOf (excursionMs * size, rate);
    modulatedBases[left] = wholeSamplesOf (allPassMs[tankA] * size, rate) - excursion;
    modulatedBases[right] = wholeSamplesOf (allPassMs[tankC] * size, rate) - excursion;

    // A chunk must not reach the delayed samples it writes itself.
    chunkFrames = std::min ({ maxChunk, modulatedBases[left], modulatedBases[right] });
    for (AllPass which : { diffuser1, diffuser2, diffuser3, diffuser4, tankB, tankD })
        chunkFrames = std::min (chunkFrames, allPasses[which].getLine().getDelay());
    for (const auto& line : tankDelays)
        chunkFrames = std::min (chunkFrames, line.getDelay());
    for (const auto& taps : reflections)
        for (int j = 0; j < taps.getTapCount(); ++j)
            chunkFrames = std::min (chunkFrames, static_cast<int> (taps.getTapDelay (j)));
    // Rounded down to a length built fixed (see processAnyChunk).
    chunkFrames = chunkFrames >= maxChunk ? maxChunk : chunkFrames >= maxChunk / 2 ? maxChunk / 2 : std::max (chunkFrames, 1);
    // A sum made ahead reads each output tap that much nearer the line's newest sample (at least
    // one behind it) and each reflection tap that much nearer the chunk it precedes; a quarter of
    // a chunk left to take new input makes whole chunks of blocks of any length.
    aheadFrames = chunkFrames - chunkFrames / 4;
    for (const auto& side : outputTaps)
        for (float tap : side)
            aheadFrames = std::min (aheadFrames, static_cast<int> (tap) - 1);
    for (const auto& taps : reflections)
        for (int j = 0; j < taps.getTapCount(); ++j)
            aheadFrames = std::min (aheadFrames, static_cast<int> (taps.getTapDelay (j)) - chunkFrames);
    aheadFrames = std::max (aheadFrames, 0);
    // The pre-delay, shorter than a chunk, takes the chunk in before it gives it back delayed.
    preDelay.reserveRun (maxChunk);
    // A slot holds a chunk's run of a line, or a modulated all-pass's window.
    scratchSlotSize = maxChunk + excursion + 2;
    scratch.resize (tapsPerOutput * scratchSlotSize);

    reset();
}

void PlateReverberator::reset()
{
    oscillatorPhase = 0.0f;
    preDelay.reset();
    for (auto& line : tankDelays)
        line.reset();
    for (auto& line : reflections)
        line.getLine().reset();
    for (auto& allPass : allPasses)
        allPass.reset();
    for (auto& pole : onePoles)
        pole.state = 0.0f;
    // A silent plate's first sums are zeros.
    pendingCount = 0;
    readyStart = 0;
    readyCount = aheadFrames;
    std::fill (std::begin (readySums), std::end (readySums), 0.0f);
}

bool PlateReverberator::isSupported (Path which) noexcept
{
    switch (which)
    {
        case Path::baseline: return true;
        case Path::avx2: return ProcessorPaths::canRun (ProcessorPath::avx2);
        case Path::avx512: return ProcessorPaths::canRun (ProcessorPath::avx512Dq);
    }
    return false;
}

void PlateReverberator::setPath (Path which) noexcept
{
    // A processor with AVX2 but not AVX-512 still runs the AVX2 build.
    if (which == Path::avx512 && ! isSupported (Path::avx512))
        which = Path::avx2;
    if (which == Path::avx2 && ! isSupported (Path::avx2))
        which = Path::baseline;
    path = which;
}
