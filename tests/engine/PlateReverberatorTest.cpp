/*
 * Checks the single-precision plate reverberator's derived lengths and coefficients, that moving
 * the sample rate gives exactly a freshly built reverb, and that on each supported vector path its
 * output follows the double-precision PlateModel within a relative 1e-4. Output must also stay
 * bit-identical however a stream is cut into calls, in place or not, after a reset. The helpers
 * feed fixed-seed noise in 256-frame blocks and compare each length, coefficient, tap and
 * oscillator setting of two reverbs.
 */
#include "engine/PlateReverberator.h"

#include "PlateModelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    // A fixed seed, so every test and run feeds the same noise.
    std::vector<float> noise (int frames) { return plateTestNoise (frames, 12345u); }

    std::vector<float> run (PlateReverberator& plate, const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        // The final block is shorter when the input is not a multiple of 256.
        for (std::size_t offset = 0; offset < input.size(); offset += 256)
        {
            const int frames = static_cast<int> (std::min<std::size_t> (256, input.size() - offset));
            plate.process (input.data() + offset, output.data() + offset, frames);
        }
        return output;
    }

    // Settings only; processing state is compared by running both reverbs.
    void expectSameAsFresh (const PlateReverberator& moved, const PlateReverberator& fresh)
    {
        EXPECT_EQ (fresh.getPreDelay().getDelay(), moved.getPreDelay().getDelay());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (fresh.getTankDelay (i).getDelay(), moved.getTankDelay (i).getDelay()) << "D" << i + 1;
        for (int i = 0; i < PlateReverberator::allPassCount; ++i)
        {
            const auto which = static_cast<PlateReverberator::AllPass> (i);
            EXPECT_EQ (fresh.getAllPass (which).getLine().getDelay(), moved.getAllPass (which).getLine().getDelay()) << i;
        }
        for (int i = 0; i < PlateReverberator::onePoleCount; ++i)
        {
            const auto which = static_cast<PlateReverberator::OnePoleFilter> (i);
            EXPECT_EQ (fresh.getOnePoleCoefficient (which), moved.getOnePoleCoefficient (which)) << i;
        }
        for (auto side : { PlateReverberator::left, PlateReverberator::right })
        {
            for (int j = 0; j < PlateReverberator::tapsPerOutput; ++j)
                EXPECT_EQ (fresh.getOutputTap (side, j), moved.getOutputTap (side, j));
            for (int j = 0; j < PlateReverberator::reflectionsPerSide; ++j)
                EXPECT_EQ (fresh.getReflections (side).getTapDelay (j), moved.getReflections (side).getTapDelay (j));
            EXPECT_EQ (fresh.getModulatedBase (side), moved.getModulatedBase (side));
        }
        EXPECT_EQ (fresh.getExcursion(), moved.getExcursion());
        EXPECT_EQ (fresh.getOscillatorIncrement(), moved.getOscillatorIncrement());
    }
}

TEST (PlateReverberatorTest, BuiltAt44100HasTheTunedLengths)
{
    PlateReverberator plate (44100.0f);
    // Traced through the table: 149.62534 ms × 44.1 is 6598.48, so 6598; 23.117491 ms × 0.55 ×
    // 44.1 is 560.7, so 561, and less an excursion of 13 that gives the left base 548.
    EXPECT_EQ (1, plate.getPreDelay().getDelay());
    EXPECT_EQ (116, plate.getAllPass (PlateReverberator::diffuser1).getLine().getDelay());
    EXPECT_EQ (6598, plate.getTankDelay (0).getDelay());
    EXPECT_EQ (13, plate.getExcursion());
    EXPECT_EQ (548, plate.getModulatedBase (PlateReverberator::left));
    EXPECT_EQ (740, plate.getModulatedBase (PlateReverberator::right));
    // At 44.1 kHz the coefficients are the table's own values, as the rate mapping returns them
    // unchanged.
    EXPECT_EQ (0.2f, plate.getOnePoleCoefficient (PlateReverberator::bandwidthFilter));
    EXPECT_EQ (0.67f, plate.getOnePoleCoefficient (PlateReverberator::dampingLeft));
    EXPECT_EQ (0.6923077f, plate.getOnePoleCoefficient (PlateReverberator::reflectionsRight));
    // 13.3 ms at 44.1 kHz.
    EXPECT_FLOAT_EQ (586.53f, plate.getReflections (PlateReverberator::right).getTapDelay (0));
    // A new reverb passes its input dry with no wet signal.
    EXPECT_EQ (1.0f, plate.getDryLevel());
    EXPECT_EQ (0.0f, plate.getWetLevel());
}

TEST (PlateReverberatorTest, RateMovesGiveExactlyAFreshReverb)
{
    PlateReverberator moved (44100.0f);
    moved.setSampleRate (48000.0f);
    // At 48 kHz: 149.62534 × 48 is 7182.02; the excursion 14.19 rounds to 14, and 610.3 rounds to
    // 610, less 14 giving 596.
    EXPECT_EQ (7182, moved.getTankDelay (0).getDelay());
    EXPECT_EQ (14, moved.getExcursion());
    EXPECT_EQ (596, moved.getModulatedBase (PlateReverberator::left));
    EXPECT_EQ (806, moved.getModulatedBase (PlateReverberator::right));
    expectSameAsFresh (moved, PlateReverberator (48000.0f));

    moved.setSampleRate (96000.0f);
    // 4.7713399 × 0.55 × 96 is 251.9, so 252.
    EXPECT_EQ (252, moved.getAllPass (PlateReverberator::diffuser1).getLine().getDelay());
    expectSameAsFresh (moved, PlateReverberator (96000.0f));

    const std::vector<float> input = noise (44100);
    // Processed history must not survive a move away and back: the round-tripped reverb has to
    // match a fresh one sample for sample.
    for (float via : { 48000.0f, 22050.0f })
    {
        SCOPED_TRACE (via);
        PlateReverberator back (44100.0f);
        back.setDryLevel (0.5f);
        back.setWetLevel (1.0f);
        run (back, input);
        back.setSampleRate (via);
        back.setSampleRate (44100.0f);
        EXPECT_EQ (561, back.getAllPass (PlateReverberator::tankA).getLine().getDelay());

        PlateReverberator fresh (44100.0f);
        fresh.setDryLevel (0.5f);
        fresh.setWetLevel (1.0f);
        expectSameAsFresh (back, fresh);
        EXPECT_EQ (run (fresh, input), run (back, input));
    }
}

TEST (PlateReverberatorTest, AnImpulseFirstArrivesThroughTheRightReflections)
{
    PlateReverberator plate (44100.0f);
    plate.setDryLevel (0.0f);
    plate.setWetLevel (1.0f);
    std::vector<float> impulse (1000, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> output = run (plate, impulse);

    // The earliest path is the right reflection's first tap at 586.53 samples, so every sample
    // before it is exactly zero.
    for (int n = 0; n < 586; ++n)
        ASSERT_EQ (0.0f, output[static_cast<std::size_t> (n)]) << n;
    // The tap delay is held in single precision, so its fraction is taken from the float value of
    // 586.53.
    const double fraction = static_cast<double> (static_cast<float> (586.53)) - 586.0;
    // The impulse sits between two samples of the tap; at 586 it carries 1 − fraction, then the
    // reflection filter's first step of 0.6923077, the tap gain 0.47 and the 0.001 mix, about
    // 1.5292e-4.
    EXPECT_NEAR (0.001 * 0.6923077 * 0.47 * (1.0 - fraction), output[586], 1e-9);
    EXPECT_NEAR (1.5292e-4, output[586], 1e-8);

    // Every later sample, the left line's first reflection from 868 on among them.
    PlateModel model (44100.0);
    // Unlike the other comparisons, this one is absolute and sample by sample.
    for (std::size_t n = 0; n < impulse.size(); ++n)
        EXPECT_NEAR (model.process (impulse[n], 1.0, 0.0), output[n], 1e-6) << n;
}

TEST (PlateReverberatorTest, NoiseMatchesTheDoublePrecisionModel)
{
    const std::vector<float> input = noise (2 * 44100);
    auto plate = std::make_unique<PlateReverberator> (44100.0f);
    plate->setDryLevel (0.5f);
    plate->setWetLevel (1.0f);
    // Two seconds at 44.1 kHz, so even the longest tank lines fill and recirculate many times.
    EXPECT_LT (largestModelError (44100.0, 1.0, 0.5, input, run (*plate, input)), 1e-4);
}

TEST (PlateReverberatorTest, APathTheProcessorLacksFallsBackToTheNextNarrowerOne)
{
    using Path = PlateReverberator::Path;
    // The widest path the processor supports, which a new reverb picks by itself.
    const Path widest = PlateReverberator::isSupported (Path::avx512) ? Path::avx512
                        : PlateReverberator::isSupported (Path::avx2) ? Path::avx2
                                                                       : Path::baseline;
    PlateReverberator plate (44100.0f);
    EXPECT_EQ (plate.getPath(), widest);
    for (Path asked : { Path::baseline, Path::avx2, Path::avx512 })
    {
        plate.setPath (asked);
        // A request is clamped to the widest supported path, relying on the paths ordering from
        // baseline up.
        EXPECT_EQ (plate.getPath(), std::min (asked, widest)) << static_cast<int> (asked);
    }
}

// Rates far from the tuning shorten the lines that bound how far the plate runs at once, down to a
// pre-delay of no samples below 22.05 kHz and two-sample diffusers at the lowest rate; blocks of any
// length split into such runs.
TEST (PlateReverberatorTest, EveryPathFollowsTheModelAtAnyRateAndBlockLength)
{
    for (auto path : { PlateReverberator::Path::baseline, PlateReverberator::Path::avx2, PlateReverberator::Path::avx512 })
    {
        // A path the processor lacks is skipped rather than tested through its fallback.
        if (! PlateReverberator::isSupported (path))
            continue;
        for (float rate : { PlateReverberator::lowestRate, 22050.0f, 192000.0f })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " path " << static_cast<int> (path));
            auto plate = std::make_unique<PlateReverberator> (44100.0f);
            plate->setPath (path);
            plate->setSampleRate (rate);
            plate->setDryLevel (0.5f);
            plate->setWetLevel (1.0f);
            // Half a second of noise at each rate.
            const std::vector<float> input = noise (static_cast<int> (rate / 2));
            std::vector<float> output (input.size());
            // Cycling uneven lengths makes calls start and end anywhere inside the plate's
            // internal runs.
            const int lengths[] = { 1, 37, 1000, 3, 64 };
            for (std::size_t at = 0, i = 0; at < input.size(); ++i)
            {
                const auto count = std::min<std::size_t> (static_cast<std::size_t> (lengths[i % std::size (lengths)]), input.size() - at);
                plate->process (input.data() + at, output.data() + at, static_cast<int> (count));
                at += count;
            }
            EXPECT_LT (largestModelError (rate, 1.0, 0.5, input, output), 1e-4);
        }
    }
}

TEST (PlateReverberatorTest, RatesBelowTheLowestAreTakenAsIt)
{
    PlateReverberator moved (44100.0f);
    moved.setSampleRate (10.0f);
    // The clamp shows in the reported rate and in every derived length, whether it comes from
    // setSampleRate or from the constructor.
    EXPECT_EQ (PlateReverberator::lowestRate, moved.getSampleRate());
    expectSameAsFresh (moved, PlateReverberator (PlateReverberator::lowestRate));
    expectSameAsFresh (PlateReverberator (1.0f), PlateReverberator (PlateReverberator::lowestRate));
    EXPECT_EQ (2, moved.getAllPass (PlateReverberator::diffuser2).getLine().getDelay());
}

// The wet output is made ahead of its input in whole chunks where the rate allows: however a
// stream is cut into calls, in place or not, after a reset or not, it gives the same samples.
TEST (PlateReverberatorTest, CallsOfAnyLengthGiveTheSameSamples)
{
    struct Case
    {
        float rate;
        // How far ahead the wet output is made at this rate, checked against getAheadFrames.
        int aheadFrames;
    };
    const Case cases[] = { { 48000.0f, 48 }, { 22050.0f, 24 }, { 8000.0f, 12 }, { PlateReverberator::lowestRate, 1 } };
    // Single frames, whole 16- and 32-frame chunks, and an uneven cycle.
    const std::vector<std::vector<int>> cuts = { { 1 }, { 16 }, { 32 }, { 5, 60, 7, 1, 200 } };

    for (auto path : { PlateReverberator::Path::baseline, PlateReverberator::Path::avx2, PlateReverberator::Path::avx512 })
    for (const auto& c : cases)
    {
        if (! PlateReverberator::isSupported (path))
            continue;
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << " path " << static_cast<int> (path));
        auto plate = std::make_unique<PlateReverberator> (c.rate);
        plate->setPath (path);
        plate->setDryLevel (0.5f);
        plate->setWetLevel (0.8f);
        EXPECT_EQ (plate->getAheadFrames(), c.aheadFrames);
        const std::vector<float> input = noise (static_cast<int> (c.rate / 4));
        // The reference comes from a fresh reverb in 256-frame blocks, so reset has to return to
        // that same state.
        const auto expected = run (*plate, input);

        for (const auto& cut : cuts)
        {
            plate->reset();
            // Input and output share one buffer, so each call overwrites the samples it reads.
            auto output = input;   // in place
            for (std::size_t at = 0, i = 0; at < output.size(); ++i)
            {
                const auto count = std::min<std::size_t> (static_cast<std::size_t> (cut[i % cut.size()]), output.size() - at);
                plate->process (output.data() + at, output.data() + at, static_cast<int> (count));
                at += count;
            }
            for (std::size_t n = 0; n < output.size(); ++n)
                ASSERT_EQ (output[n], expected[n]) << "calls of " << cut.front() << ", sample " << n;
        }
    }
}
