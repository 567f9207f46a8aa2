#include "engine/PlateReverberator.h"

#include "dsp/delay/SampleCount.h"

#include <cmath>
#include <numbers>

namespace
{
    // The plate's lengths, from samples at 29761 Hz, in milliseconds.
    constexpr double size = 0.55;
    constexpr double preDelayMs = 1000.0 / 44100.0;   // one sample at the rate it was tuned for
    constexpr double tankDelayMs[4] = { 149.62534, 124.99579, 141.6955, 106.28003 };
    constexpr double allPassMs[PlateReverberator::allPassCount] = { 4.7713399, 3.5953, 12.7348, 9.30748,
                                                                     23.117491, 60.48183, 31.047331, 89.244308 };
    constexpr float allPassGains[PlateReverberator::allPassCount] = { 0.75f, 0.75f, 0.625f, 0.625f,
                                                                      -0.22f, 0.38f, -0.22f, 0.38f };
    constexpr double excursionMs = 0.53761;
    constexpr double reflectionLineSeconds = 1.0;

    constexpr double reflectionMs[2][PlateReverberator::reflectionsPerSide] = {
        { 19.7, 29.3, 37.8, 42.2, 67.1 },
        { 13.3, 18.2, 20.9, 24.3, 43.1 }
    };
    constexpr float reflectionGains[2][PlateReverberator::reflectionsPerSide] = {
        { 0.51f, 0.44f, 0.32f, 0.25f, 0.17f },
        { 0.47f, 0.33f, 0.22f, 0.15f, 0.05f }
    };

    // Which line an output tap reads: D1 .. D4, then all-passes B and D.
    enum TapLine
    {
        d1, d2, d3, d4, lineB, lineD
    };

    struct OutputTap
    {
        double ms;
        TapLine line;
        float sign;
    };

    constexpr OutputTap outputTapTable[2][PlateReverberator::tapsPerOutput] = {
        { { 8.93787, d3, 1.0f }, { 99.929428, d3, 1.0f }, { 64.278748, lineD, -1.0f }, { 67.067627, d4, 1.0f },
          { 66.866028, d1, -1.0f }, { 6.28339, lineB, -1.0f }, { 35.81868, d2, -1.0f } },
        { { 11.86116, d1, 1.0f }, { 121.87090, d1, 1.0f }, { 41.26205, lineB, -1.0f }, { 89.81553, d2, 1.0f },
          { 70.93175, d3, -1.0f }, { 11.25634, lineD, -1.0f }, { 4.06572, d4, -1.0f } }
    };

    // One-pole coefficients as tuned at 44100 Hz; each keeps its cut-off at every rate.
    constexpr double tuningRate = 44100.0;
    constexpr double onePoleTuning[PlateReverberator::onePoleCount] = { 0.2, 0.67, 0.67, 0.6923077, 0.6923077 };

    constexpr float decay = 0.23f;
    constexpr float outputGain = 0.6f;
    constexpr float reflectionLevel = 0.001f;
    constexpr float oscillatorRate = 3.2f;
    constexpr float oscillatorDepth = 0.1f;
    constexpr float oscillatorCentre = 0.5f;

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
    : sampleRate (rate),
      preDelay (rate, wholeSamplesOf (preDelayMs, rate)),
      tankDelays { { rate, wholeSamplesOf (tankDelayMs[0], rate) }, { rate, wholeSamplesOf (tankDelayMs[1], rate) },
                   { rate, wholeSamplesOf (tankDelayMs[2], rate) }, { rate, wholeSamplesOf (tankDelayMs[3], rate) } },
      reflections { { wholeSamplesOf (reflectionLineSeconds * 1000.0, rate), rate },
                    { wholeSamplesOf (reflectionLineSeconds * 1000.0, rate), rate } },
      allPasses { { rate, wholeSamplesOf (allPassMs[0] * size, rate), allPassGains[0], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[1] * size, rate), allPassGains[1], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[2] * size, rate), allPassGains[2], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[3] * size, rate), allPassGains[3], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[4] * size, rate), allPassGains[4], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[5] * size, rate), allPassGains[5], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[6] * size, rate), allPassGains[6], 1.0f },
                  { rate, wholeSamplesOf (allPassMs[7] * size, rate), allPassGains[7], 1.0f } }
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

    deriveForRate();
}

void PlateReverberator::setSampleRate (float rate)
{
    if (! (rate > 0.0f) || ! std::isfinite (rate))
        return;

    sampleRate = rate;
    setLength (preDelay, rate, wholeSamplesOf (preDelayMs, rate));
    for (int i = 0; i < 4; ++i)
        setLength (tankDelays[i], rate, wholeSamplesOf (tankDelayMs[i], rate));
    for (int i = 0; i < allPassCount; ++i)
        setLength (allPasses[i].getLine(), rate, wholeSamplesOf (allPassMs[i] * size, rate));
    for (auto& line : reflections)
        setLength (line.getLine(), rate, wholeSamplesOf (reflectionLineSeconds * 1000.0, rate));

    deriveForRate();
}

void PlateReverberator::deriveForRate()
{
    const double rate = sampleRate;
    oscillatorIncrement = oscillatorRate / sampleRate;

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
}

void PlateReverberator::process (const float* input, float* output, int frames) noexcept
{
    const float wet = getWetLevel();
    const float dry = getDryLevel();
    for (int i = 0; i < frames; ++i)
        output[i] = processSample (input[i], wet, dry);
}

float PlateReverberator::processSample (float x, float wet, float dry) noexcept
{
    const float earlyLeft = onePoles[reflectionsLeft].process (reflections[left].processSample (x));
    const float earlyRight = onePoles[reflectionsRight].process (reflections[right].processSample (x));

    const float modulation = oscillatorCentre + oscillatorDepth * std::sin (2.0f * std::numbers::pi_v<float> * oscillatorPhase);
    oscillatorPhase += oscillatorIncrement;
    if (oscillatorPhase >= 1.0f)
        oscillatorPhase -= std::trunc (oscillatorPhase);

    preDelay.write (x);
    float diffused = onePoles[bandwidthFilter].process (preDelay.readDelayed());
    preDelay.advance();
    for (int i = diffuser1; i <= diffuser4; ++i)
        diffused = allPasses[i].processSample (diffused);

    // The right half hears D2 as it was before the left half writes it this sample.
    const float leftFeedback = tankDelays[3].readDelayed();
    const float rightFeedback = tankDelays[1].readDelayed();
    const float swing = static_cast<float> (excursion) * modulation;

    float leftHalf = modulatedAllPass (allPasses[tankA], diffused + decay * leftFeedback,
                                       static_cast<float> (modulatedBases[left]) + swing);
    tankDelays[0].write (leftHalf);
    leftHalf = tankDelays[0].readDelayed();
    tankDelays[0].advance();
    leftHalf = allPasses[tankB].processSample (decay * onePoles[dampingLeft].process (leftHalf));
    tankDelays[1].write (leftHalf);
    tankDelays[1].advance();

    float rightHalf = modulatedAllPass (allPasses[tankC], diffused + decay * rightFeedback,
                                        static_cast<float> (modulatedBases[right]) + swing);
    tankDelays[2].write (rightHalf);
    rightHalf = tankDelays[2].readDelayed();
    tankDelays[2].advance();
    rightHalf = allPasses[tankD].processSample (decay * onePoles[dampingRight].process (rightHalf));
    tankDelays[3].write (rightHalf);
    tankDelays[3].advance();

    const float outLeft = outputGain * outputSum (left);
    const float outRight = outputGain * outputSum (right);
    return wet * (reflectionLevel * earlyLeft + reflectionLevel * earlyRight + outLeft + outRight) + dry * x;
}

// A tank all-pass without its feed-forward term, read between samples where the oscillator says.
float PlateReverberator::modulatedAllPass (AllPassFilter<float>& allPass, float x, float delay) noexcept
{
    DelayLine<float>& line = allPass.getLine();
    const float v = x - allPass.getGain() * line.readDelayed();
    line.write (v);
    const float y = line.readFractional (delay);
    line.advance();
    return y;
}

float PlateReverberator::outputSum (Side side) const noexcept
{
    float sum = 0.0f;
    for (int j = 0; j < tapsPerOutput; ++j)
        sum += outputTapTable[side][j].sign * outputTapLines[side][j]->readFractional (outputTaps[side][j]);
    return sum;
}
