/*
 * Checks IRCabinetProcessor against double-precision models and against other instances of itself.
 * The chain must match resonance mix, delay, input gain, convolution, the high-pass and low-pass
 * sections and output level, and in place must equal out of place. Further tests cover the delay
 * crossfade, which of two queued responses plays, and reset after a NaN. Others cover the
 * dual-channel wrapper's silence and panning, allocation-free processing, processTogether matching
 * each cabinet run alone, scratch sizing and copied section designs. The helpers build impulses
 * and seeded noise and feed signals through in blocks of at most 64.
 */
#include "engine/IRCabinetDualChannelProcessor.h"
#include "engine/IRCabinetProcessor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace
{
    constexpr float rate = 44100.0f;
    // Every cabinet made here takes this block size, and run never passes more frames than this
    // per call.
    constexpr int blockSize = 64;

    using Cabinet = IRCabinetProcessor<float>;
    using DualCabinet = IRCabinetDualChannelProcessor<float>;

    // A unit impulse followed by zeros; sample 0 is written unconditionally, so length must be at
    // least 1.
    std::vector<float> impulse (int length)
    {
        std::vector<float> samples (size_t (length), 0.0f);
        samples[0] = 1.0f;
        return samples;
    }

    // Seeded uniform noise in [-1, 1) scaled by exp(-decay·i): decay 0 keeps it flat, while decay
    // 0.01 brings sample 300 down to about 5% of its start.
    std::vector<float> noise (int length, unsigned seed, float decay = 0.0f)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        std::vector<float> samples (static_cast<size_t> (length));
        for (int i = 0; i < length; ++i)
            samples[size_t (i)] = value (random) * std::exp (-decay * float (i));
        return samples;
    }

    // A heap-allocated cabinet at 44.1 kHz prepared for 64-sample blocks, the starting point of
    // most tests.
    std::unique_ptr<Cabinet> makeCabinet()
    {
        auto cabinet = std::make_unique<Cabinet> (rate);
        cabinet->setBlockSize (blockSize);
        return cabinet;
    }

    /** Runs the whole signal through in blocks; in place when asked. */
    std::vector<float> run (AudioProcessor& processor, const std::vector<float>& input, bool inPlace = false)
    {
        std::vector<float> output (input.size());
        // In place, the output starts as a copy of the input, and each block is read from and
        // written back into that copy.
        if (inPlace)
            output = input;
        for (size_t at = 0; at < input.size(); at += blockSize)
        {
            // The last block may be short: 100 samples give calls of 64 and 36 frames.
            const int count = int (std::min<size_t> (blockSize, input.size() - at));
            processor.processRoutedMono (inPlace ? output.data() + at : input.data() + at, output.data() + at, count);
        }
        return output;
    }

    /** The two sections, designed as the cabinet designs them, run in double precision. */
    std::vector<double> sectionsModel (std::vector<double> signal, const Cabinet& cabinet)
    {
        for (const auto which : { Cabinet::highPass, Cabinet::lowPass })
        {
            const SecondOrderSection& s = cabinet.getSectionDesign (which);
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (double& x : signal)
            {
                // The difference equation subtracts a1·y1 and a2·y2, so the design's feedback
                // coefficients are used with that sign convention.
                const double v = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
                x2 = x1; x1 = x; y2 = y1; y1 = v;
                // The section's output replaces the sample, so the next section filters this one's
                // result.
                x = v;
            }
        }
        return signal;
    }

    // Largest absolute value, used to scale tolerances; an empty signal gives 0.
    double peakOf (const std::vector<double>& signal)
    {
        double peak = 0;
        for (const double x : signal)
            peak = std::max (peak, std::abs (x));
        return peak;
    }
}

// A fresh cabinet must shape an impulse exactly as its two sections alone do, within 1e-6 over all
// 4096 samples.
TEST (IRCabinetProcessor, AnImpulseThroughADefaultProcessorGivesTheSectionsResponse)
{
    auto cabinet = makeCabinet();
    const std::vector<float> output = run (*cabinet, impulse (4096));

    std::vector<double> model (4096, 0.0);
    model[0] = 1.0;
    model = sectionsModel (model, *cabinet);
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_NEAR (output[i], model[i], 1e-6) << i;
}

TEST (IRCabinetProcessor, EveryStageAppliesInOrderAndInPlaceEqualsOutOfPlace)
{
    const std::vector<float> response = noise (300, 3, 0.01f);
    const std::vector<float> input = noise (4096, 4);
    // −6 dB as a linear factor: 10^(−0.3) ≈ 0.501.
    const float gain = std::pow (10.0f, 0.05f * -6.0f);

    auto configure = [&] (Cabinet& cabinet) {
        // With fading off, the test expects the 2 ms delay to hold from the first sample, as the
        // model applies it as a fixed shift.
        cabinet.setDelayFading (false);
        cabinet.setImpulseResponse (response.data(), int (response.size()));
        cabinet.setResonanceMix (0.5f);
        cabinet.setDelay (2.0f);
        cabinet.setInputGain (gain);
        cabinet.setOutputLevel (0.5f);
    };
    auto outOfPlace = makeCabinet();
    auto inPlace = makeCabinet();
    configure (*outOfPlace);
    configure (*inPlace);
    const std::vector<float> output = run (*outOfPlace, input);
    // Processing in place must give exactly the same samples, not merely close ones.
    EXPECT_EQ (run (*inPlace, input, true), output);

    // The model: the resonance filter on its own, then every other step in double precision.
    FilterFactorizerWrapper<float, SpeakerResonanceFilter<float>, 4> resonance (
        std::make_unique<SpeakerResonanceFilter<float>> (rate), 1, 0, 0, 1, 1000.0f, false);
    std::vector<float> resonant (input.size());
    // 4096 is a multiple of 64, so every block handed to the resonance filter here is full.
    for (size_t at = 0; at < input.size(); at += blockSize)
        resonance.process (input.data() + at, resonant.data() + at, blockSize);

    const int delaySamples = 88; // 2 ms at 44.1 kHz
    std::vector<double> mixed (input.size()), model (input.size(), 0.0);
    // Resonance mix 0.5 gives equal parts of the dry input and the resonant signal.
    for (size_t i = 0; i < input.size(); ++i)
        mixed[i] = 0.5 * input[i] + 0.5 * resonant[i];
    // Direct convolution shifted by 88 samples: output n sums gain·mixed[n−88−k]·response[k] for
    // each k that keeps the index at or after 0, so the first 88 model samples stay zero.
    for (size_t n = 0; n < input.size(); ++n)
        for (size_t k = 0; k < response.size() && k + delaySamples <= n; ++k)
            model[n] += double (gain) * mixed[n - delaySamples - k] * response[k];
    // The sections are applied after the convolution in the model, matching the order the cabinet
    // is expected to keep.
    model = sectionsModel (model, *outOfPlace);

    // The tolerance scales with the model's peak: a peak of 3 allows an error of 3e-5.
    const double tolerance = 1e-5 * peakOf (model);
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_NEAR (output[i], 0.5 * model[i], tolerance) << i;
}

TEST (IRCabinetProcessor, DelayChangesFadeOverTenMillisecondsBothWays)
{
    auto cabinet = makeCabinet();
    // Both section mixes at 0 leave the filters out of the path, so the signal differs from the
    // input only by the delay.
    cabinet->setSectionMix (Cabinet::highPass, 0.0f);
    cabinet->setSectionMix (Cabinet::lowPass, 0.0f);
    // 441 samples is 10 ms at 44.1 kHz.
    EXPECT_EQ (cabinet->getDelayFadeLength(), 441);

    // A ramp shows how old the output is: between the input and the input 2 ms ago, never older.
    constexpr int length = 4096, changeAt = 1024, backAt = 2048, delaySamples = 88;
    // The ramp rises 0.001 per sample, so reading it d samples late lowers it by 0.001·d: the full
    // 88-sample delay reads 0.088 below.
    std::vector<float> ramp (length);
    for (int i = 0; i < length; ++i)
        ramp[size_t (i)] = 0.001f * float (i);
    std::vector<float> sine (length);
    for (int i = 0; i < length; ++i)
        sine[size_t (i)] = std::sin (2.0f * std::numbers::pi_v<float> * 1000.0f * float (i) / rate);

    // The ramp checks the timing and bounds of the fade; the sine checks that the switch never
    // makes a jump.
    for (const bool isRamp : { true, false })
    {
        // A fresh processor for each signal, so the ramp run leaves no state for the sine run.
        auto processor = makeCabinet();
        processor->setSectionMix (Cabinet::highPass, 0.0f);
        processor->setSectionMix (Cabinet::lowPass, 0.0f);
        const std::vector<float>& input = isRamp ? ramp : sine;
        std::vector<float> output (length);
        for (int at = 0; at < length; at += blockSize)
        {
            // The delay goes to 2 ms at sample 1024 and back to 0 at 2048; both changes fall on
            // block starts.
            if (at == changeAt)
                processor->setDelay (2.0f);
            if (at == backAt)
                processor->setDelay (0.0f);
            processor->processRoutedMono (input.data() + at, output.data() + at, blockSize);
        }

        if (isRamp)
        {
            for (int i = 0; i < length; ++i)
            {
                // Each output must lie between the current ramp value and the one 88 samples back,
                // within 1e-4, so the crossfade never reads older than 2 ms nor ahead of the
                // input.
                const float newest = ramp[size_t (i)], oldest = 0.001f * float (std::max (0, i - delaySamples));
                ASSERT_LE (output[size_t (i)], newest + 1e-4f) << i;
                ASSERT_GE (output[size_t (i)], oldest - 1e-4f) << i;
            }
            // Just before the change the output is still undelayed.
            EXPECT_NEAR (output[changeAt - 1], ramp[changeAt - 1], 1e-4f);
            // Sample 1464 is 440 samples into the fade and still above the fully delayed value; at
            // 441 samples the fade has ended.
            EXPECT_GT (output[changeAt + 440], 0.001f * float (changeAt + 440 - delaySamples) + 1e-5f); // still fading
            EXPECT_NEAR (output[changeAt + 441], 0.001f * float (changeAt + 441 - delaySamples), 1e-4f);
            // 441 samples after the delay returns to 0, the output is the undelayed ramp again.
            EXPECT_NEAR (output[backAt + 441], ramp[backAt + 441], 1e-4f);
        }
        else
        {
            // The sine's largest step per sample is about 2π·1000/44100 ≈ 0.142; with 10%
            // allowance, any click from the switch would exceed it.
            const float slope = 2.0f * std::numbers::pi_v<float> * 1000.0f / rate;
            for (int i = 1; i < length; ++i)
                ASSERT_LE (std::abs (output[size_t (i)] - output[size_t (i - 1)]), 1.1f * slope) << i;
        }
    }
}

TEST (IRCabinetProcessor, OfTwoResponsesSetBeforeABlockOnlyTheSecondPlays)
{
    auto cabinet = makeCabinet();
    // Sections off, so the impulse output is the played response itself.
    cabinet->setSectionMix (Cabinet::highPass, 0.0f);
    cabinet->setSectionMix (Cabinet::lowPass, 0.0f);
    const std::vector<float> first = noise (200, 5, 0.01f), second = noise (200, 6, 0.01f);
    ASSERT_TRUE (cabinet->setImpulseResponse (first.data(), 200));
    // Both responses are set before any block runs; only the second may be heard.
    ASSERT_TRUE (cabinet->setImpulseResponse (second.data(), 200));

    const std::vector<float> output = run (*cabinet, impulse (256));
    // The output must equal the second response sample by sample, with nothing of the first.
    for (size_t i = 0; i < second.size(); ++i)
        ASSERT_NEAR (output[i], second[i], 1e-6f) << i;
}

TEST (IRCabinetProcessor, ResetAfterANaNGivesAFreshProcessorsOutput)
{
    const std::vector<float> response = noise (3000, 7, 0.002f);
    auto used = makeCabinet();
    auto fresh = makeCabinet();
    for (Cabinet* cabinet : { used.get(), fresh.get() })
        cabinet->setImpulseResponse (response.data(), int (response.size()));

    std::vector<float> poisoned = noise (1024, 8);
    // A single NaN at sample 100 goes into the used cabinet's processing before reset.
    poisoned[100] = std::numeric_limits<float>::quiet_NaN();
    run (*used, poisoned);
    used->reset();

    const std::vector<float> clean = noise (4096, 9);
    // After reset, the used cabinet must give exactly what a fresh one gives for the same clean
    // input.
    EXPECT_EQ (run (*used, clean), run (*fresh, clean));
}

TEST (IRCabinetDualChannelProcessor, AChannelThatDidNotRunStartsFromSilence)
{
    const std::vector<float> response = noise (3000, 10, 0.001f);
    const std::vector<float> loud = noise (1024, 11), silence (1024, 0.0f);

    // Two ways for a channel to miss a block: the whole processor set to silence, or mono routing,
    // which leaves the right channel out.
    for (const bool silencedSlot : { true, false })
    {
        SCOPED_TRACE (silencedSlot ? "slot silenced" : "right channel outside dual mono");
        DualCabinet dual (rate);
        dual.setBlockSize (blockSize);
        // A 3000-sample decaying response on each side gives a long tail after the loud input.
        dual.getLeft().setImpulseResponse (response.data(), int (response.size()));
        dual.getRight().setImpulseResponse (response.data(), int (response.size()));
        dual.setRoutingMode (AudioProcessor::routingDualMono);

        std::vector<float> left (1024), right (1024);
        for (int at = 0; at < 1024; at += blockSize)
            dual.processRoutedDualMono (loud.data() + at, loud.data() + at, left.data() + at, right.data() + at, blockSize);

        if (silencedSlot)
            dual.setProcessingState (AudioProcessor::stateSilence);
        else
            dual.setRoutingMode (AudioProcessor::routingMono);
        // One block while the right channel is out of use; afterwards dual mono resumes on silent
        // input.
        dual.processRoutedMono (loud.data(), left.data(), blockSize);
        dual.setProcessingState (AudioProcessor::stateActive);
        dual.setRoutingMode (AudioProcessor::routingDualMono);

        for (int at = 0; at < 1024; at += blockSize)
            dual.processRoutedDualMono (silence.data() + at, silence.data() + at, left.data() + at, right.data() + at, blockSize);
        // Silent input must give exact zeros on the right, so none of its tail from the loud
        // blocks survives the skipped block.
        EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float x) { return x == 0.0f; }));
        // The left channel is checked only when the whole processor was silenced, since under mono
        // routing it kept running.
        if (silencedSlot)
        {
            EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return x == 0.0f; }));
        }
    }
}

// Pan 0 must send everything to the left output and pan 1 everything to the right, with the other
// side exactly zero.
TEST (IRCabinetDualChannelProcessor, StereoPansBetweenTheChannels)
{
    DualCabinet dual (rate);
    dual.setBlockSize (blockSize);
    dual.setRoutingMode (AudioProcessor::routingStereo);
    const std::vector<float> input = noise (blockSize, 12);
    std::vector<float> left (blockSize), right (blockSize);

    for (const float pan : { 0.0f, 1.0f })
    {
        dual.setPan (pan);
        dual.processRoutedStereo (input.data(), input.data(), left.data(), right.data(), blockSize);
        const auto silent = [] (const std::vector<float>& v) { return std::all_of (v.begin(), v.end(), [] (float x) { return x == 0.0f; }); };
        EXPECT_EQ (silent (left), pan == 1.0f);
        EXPECT_EQ (silent (right), pan == 0.0f);
    }
}

TEST (IRCabinetProcessor, ProcessingResetAndAdoptionAllocateNothing)
{
    auto cabinet = makeCabinet();
    const std::vector<float> response = noise (5000, 13, 0.001f), input = noise (blockSize, 14);
    std::vector<float> output (blockSize);
    // One block runs before counting starts.
    cabinet->processRoutedMono (input.data(), output.data(), blockSize);

    // The response, frequency and delay are set outside the count; only their adoption by the
    // counted blocks is measured.
    cabinet->setImpulseResponse (response.data(), int (response.size()));
    cabinet->setSectionFrequency (Cabinet::lowPass, 8000.0f);
    cabinet->setDelay (3.0f);
    EXPECT_EQ (AllocationCounter::countDuring ([&] {
        for (int block = 0; block < 20; ++block)
            cabinet->processRoutedMono (input.data(), output.data(), blockSize);
        // reset and markIdle followed by another block must allocate nothing either.
        cabinet->reset();
        cabinet->markIdle();
        cabinet->processRoutedMono (input.data(), output.data(), blockSize);
    }), 0);
}

TEST (IRCabinetProcessor, CabinetsRunTogetherComputeWhatEachComputesAlone)
{
    // Four cabinets set apart in every stage, each with a twin that runs alone.
    struct Setting
    {
        // Field order matches the braced rows below: resonance mix, high-pass and low-pass
        // frequencies, their mixes, delay in ms, input gain, output level, phase.
        float resonance, highPass, lowPass, highPassMix, lowPassMix, delay, gain, level;
        bool phase;
    };
    const Setting settings[] = { { 0.0f, 10.0f, 22000.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, false },
                                 { 0.7f, 120.0f, 22000.0f, 1.0f, 0.0f, 3.0f, 0.5f, 0.8f, true },
                                 { 1.0f, 10.0f, 7000.0f, 0.0f, 1.0f, 0.0f, 2.0f, 0.5f, false },
                                 { 0.3f, 300.0f, 9000.0f, 1.0f, 1.0f, 12.0f, 1.0f, 1.0f, false } };
    std::unique_ptr<Cabinet> together[4], alone[4];
    // Each cabinet and its twin get identical settings and the same seeded response, 200 + 50·k
    // samples long.
    for (int k = 0; k < 4; ++k)
        for (auto* cabinet : { &together[k], &alone[k] })
        {
            *cabinet = makeCabinet();
            const Setting& s = settings[k];
            const std::vector<float> response = noise (200 + 50 * k, 20u + unsigned (k), 0.02f);
            (*cabinet)->setImpulseResponse (response.data(), int (response.size()));
            (*cabinet)->setResonanceMix (s.resonance);
            (*cabinet)->setSectionFrequency (Cabinet::highPass, s.highPass);
            (*cabinet)->setSectionFrequency (Cabinet::lowPass, s.lowPass);
            (*cabinet)->setSectionMix (Cabinet::highPass, s.highPassMix);
            (*cabinet)->setSectionMix (Cabinet::lowPass, s.lowPassMix);
            (*cabinet)->setDelay (s.delay);
            (*cabinet)->setInputGain (s.gain);
            (*cabinet)->setPhaseInverted (s.phase);
            (*cabinet)->setOutputLevel (s.level);
        }

    // Lanes 0 and 1 share an input; blocks of uneven lengths, a new rate halfway and an idle lane.
    const std::vector<float> inputs[] = { noise (2000, 30), noise (2000, 31), noise (2000, 32) };
    // Cabinets 0 and 1 read the same input buffer, so a shared input must not change either
    // result.
    const int inputOf[] = { 0, 0, 1, 2 };
    std::vector<float> outputs[4], expected[4];
    for (int k = 0; k < 4; ++k)
        outputs[k] = expected[k] = std::vector<float> (2000, 0.0f);
    int done = 0, round = 0;
    // Uneven frame counts, including a single frame, summing to 446 samples, well inside the 2000
    // available.
    for (const int frames : { 64, 37, 1, 64, 5, 63, 64, 64, 20, 64 })
    {
        // Before the sixth block every cabinet and twin moves to 48 kHz and is marked idle in the
        // same way.
        if (round++ == 5)
            for (int k = 0; k < 4; ++k)
            {
                together[k]->setSampleRate (48000.0f);
                alone[k]->setSampleRate (48000.0f);
                together[k]->markIdle();
                alone[k]->markIdle();
            }
        Cabinet::Lane lanes[4];
        for (int k = 0; k < 4; ++k)
        {
            const float* input = inputs[inputOf[k]].data() + done;
            // Each lane names a cabinet, its input and its output for this block.
            lanes[k] = { together[k].get(), input, outputs[k].data() + done };
            alone[k]->processRoutedMono (input, expected[k].data() + done, frames);
        }
        // All four lanes run in one call; each output must equal its twin's bit for bit.
        Cabinet::processTogether (lanes, 4, frames);
        done += frames;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (outputs[k], expected[k]) << "cabinet " << k;
}

TEST (IRCabinetProcessor, AResonanceThatOnlyFollowsComesInFromTheSameStateHoweverItRan)
{
    // At mix 0 the cascades follow their inputs after the rest of the block, unless an output
    // overwrites an input; either way, raising the mix later must give the same samples.
    const std::vector<float> response = noise (300, 40, 0.01f);
    const std::vector<float> input = noise (1024, 41);
    // Five ways of running the same cabinet: 0 plain, 1 in place, 2 and 3 together in separate
    // lanes, and 4 together in place.
    std::unique_ptr<Cabinet> cabinets[5];
    for (auto& cabinet : cabinets)
    {
        cabinet = makeCabinet();
        cabinet->setImpulseResponse (response.data(), int (response.size()));
    }
    std::vector<float> outputs[5];
    for (int k = 0; k < 5; ++k)
        outputs[k] = k == 1 || k == 4 ? input : std::vector<float> (input.size());

    for (size_t at = 0; at < input.size(); at += blockSize)
    {
        // The resonance mix rises from 0 to 0.8 at sample 512, so the first half only builds state
        // and the second half makes it audible.
        if (at == input.size() / 2)
            for (auto& cabinet : cabinets)
                cabinet->setResonanceMix (0.8f);
        cabinets[0]->processRoutedMono (input.data() + at, outputs[0].data() + at, blockSize);
        cabinets[1]->processRoutedMono (outputs[1].data() + at, outputs[1].data() + at, blockSize);
        const Cabinet::Lane apart[] = { { cabinets[2].get(), input.data() + at, outputs[2].data() + at },
                                        { cabinets[3].get(), input.data() + at, outputs[3].data() + at } };
        Cabinet::processTogether (apart, 2, blockSize);
        const Cabinet::Lane inPlace { cabinets[4].get(), outputs[4].data() + at, outputs[4].data() + at };
        Cabinet::processTogether (&inPlace, 1, blockSize);
    }
    // Each way of running must give exactly cabinet 0's output.
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ (outputs[k], outputs[0]) << "cabinet " << k;
}

TEST (IRCabinetProcessor, ACabinetThatIsNotActiveRunsItsOwnEntryBesideTheOthers)
{
    auto active = makeCabinet(), silenced = makeCabinet(), twin = makeCabinet();
    // The silenced cabinet comes first in the lane list, ahead of the active one.
    silenced->setProcessingState (AudioProcessor::stateSilence);
    const std::vector<float> input = noise (blockSize, 5);
    // b starts at 1.0, so the zeros expected in it must have been written by its lane.
    std::vector<float> a (blockSize), b (blockSize, 1.0f), expected (blockSize);
    const Cabinet::Lane lanes[] = { { silenced.get(), input.data(), b.data() }, { active.get(), input.data(), a.data() } };
    Cabinet::processTogether (lanes, 2, blockSize);
    twin->processRoutedMono (input.data(), expected.data(), blockSize);
    // The active lane beside a silenced one must match a cabinet run alone exactly.
    EXPECT_EQ (a, expected);
    EXPECT_EQ (b, std::vector<float> (blockSize, 0.0f));
}

TEST (IRCabinetProcessor, CabinetsRunTogetherAllocateNothing)
{
    auto left = makeCabinet(), right = makeCabinet();
    const std::vector<float> input = noise (blockSize, 6);
    std::vector<float> a (blockSize), b (blockSize);
    const Cabinet::Lane lanes[] = { { left.get(), input.data(), a.data() }, { right.get(), input.data(), b.data() } };
    // One run before counting; the resonance, frequency and delay changes after it are taken up
    // inside the counted span.
    Cabinet::processTogether (lanes, 2, blockSize);
    left->setResonanceMix (0.5f);
    right->setSectionFrequency (Cabinet::highPass, 100.0f);
    right->setDelay (4.0f);
    EXPECT_EQ (AllocationCounter::countDuring ([&] {
        for (int block = 0; block < 20; ++block)
            Cabinet::processTogether (lanes, 2, blockSize);
        left->markIdle();
        Cabinet::processTogether (lanes, 2, blockSize);
    }), 0);
}

TEST (IRCabinetProcessor, ScratchGrowsToPowersOfTwoAndNeverShrinks)
{
    Cabinet cabinet (rate);
    cabinet.setBlockSize (300);
    // Block size 300 gives a scratch of 512, the next power of two; a later size of 100 keeps 512.
    EXPECT_EQ (cabinet.getScratchCapacity(), 512);
    cabinet.setBlockSize (100);
    EXPECT_EQ (cabinet.getScratchCapacity(), 512);
    // The published convolver takes the new block size rounded up to 128.
    EXPECT_EQ (cabinet.getLastPublished().getBlockSize(), 128);

    cabinet.setSampleRate (48000.0f);
    // 480 samples is 10 ms at 48 kHz, so the fade length follows the sample rate.
    EXPECT_EQ (cabinet.getDelayFadeLength(), 480);
}

TEST (IRCabinetProcessor, ACopiedSectionDesignIsTheOneTheCabinetWouldDesignItself)
{
    // Copying a 44.1 kHz design into a 48 kHz cabinet must give what a 48 kHz cabinet designs for
    // itself, rate included.
    Cabinet designed (rate), copied (rate), designedAlone (48000.0f), copiedAtOtherRate (48000.0f);
    for (const auto which : { Cabinet::highPass, Cabinet::lowPass })
    {
        const float hertz = which == Cabinet::highPass ? 123.4f : 9876.5f;
        designed.setSectionFrequency (which, hertz);
        designedAlone.setSectionFrequency (which, hertz);
        copied.copySectionDesign (which, designed);
        copiedAtOtherRate.copySectionDesign (which, designed);
        for (const auto& [own, reference] : { std::pair { &copied, &designed }, std::pair { &copiedAtOtherRate, &designedAlone } })
        {
            const SecondOrderSection& s = own->getSectionDesign (which);
            const SecondOrderSection& r = reference->getSectionDesign (which);
            // The frequency is kept, and every coefficient must be exactly equal, not just close.
            EXPECT_EQ (s.frequency, hertz);
            EXPECT_EQ (s.sampleRate, r.sampleRate);
            for (const auto& [a, b] : { std::pair { s.a1, r.a1 }, std::pair { s.a2, r.a2 }, std::pair { s.b0, r.b0 },
                                       std::pair { s.b1, r.b1 }, std::pair { s.b2, r.b2 } })
                EXPECT_EQ (a, b);
        }
    }

    // The audio thread takes the copied coefficients as it takes designed ones.
    designed.setBlockSize (blockSize);
    copied.setBlockSize (blockSize);
    const std::vector<float> input = noise (2048, 7);
    // The copied coefficients must also reach processing: both outputs must be identical.
    const std::vector<float> fromDesigned = run (designed, input);
    const std::vector<float> fromCopied = run (copied, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (fromDesigned[i], fromCopied[i]) << i;
}
