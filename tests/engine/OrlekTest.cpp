/*
 * Tests a two-slot Orlek engine at block size 64. It covers which slots sound under status, solo
 * and output level, when sections are left out, phase and input level, stereo panning, and dual
 * mono against a double-precision convolution and in place. It also covers the path check and
 * loader messages, accepted metadata keys, rebuilding on rate changes, silencing without an old
 * tail, consolidation into four pairs, and allocation-free processing. The fixture owns a
 * temporary folder for response files and the engine; tests that process call prepare first.
 */
#include "engine/Orlek.h"

#include "engine/ResponseFiles.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    using Engine = Orlek<float, 2>;
    constexpr int block = 64;

    // The flat parameter index of one slot's parameter.
    int index (int slot, Engine::SlotParameter parameter) { return Engine::slotParameter (slot, parameter); }

    std::vector<float> impulse (int frames, float height = 1.0f)
    {
        std::vector<float> samples (size_t (frames), 0.0f);
        samples[0] = height;
        return samples;
    }

    std::vector<float> noise (int frames, uint32_t seed)
    {
        return ResponseFiles::decayingNoise (frames, seed, 1.0f);
    }

    struct OrlekTest : testing::Test
    {
        TemporaryFolder folder;
        Engine engine { "Orlek", 44100.0f };

        // Sets the rate, then the block size.
        void prepare (float rate)
        {
            engine.setSampleRate (rate);
            engine.setBlockSize (block);
        }

        std::vector<float> runMono (const std::vector<float>& input)
        {
            std::vector<float> output (input.size());
            for (size_t done = 0; done < input.size(); done += block)
                engine.processRoutedMono (input.data() + done, output.data() + done, int (std::min<size_t> (block, input.size() - done)));
            return output;
        }

        void runStereo (const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outLeft,
                        std::vector<float>& outRight, bool dualMono)
        {
            // assign resizes both outputs to the input length and zeroes them.
            outLeft.assign (left.size(), 0.0f);
            outRight.assign (left.size(), 0.0f);
            for (size_t done = 0; done < left.size(); done += block)
            {
                const int frames = int (std::min<size_t> (block, left.size() - done));
                if (dualMono)
                    engine.processRoutedDualMono (left.data() + done, right.data() + done, outLeft.data() + done,
                                                  outRight.data() + done, frames);
                else
                    engine.processRoutedStereo (left.data() + done, right.data() + done, outLeft.data() + done,
                                                outRight.data() + done, frames);
            }
        }

        std::string writeResponse (const std::string& name, uint32_t rate, const std::vector<float>& samples)
        {
            const std::string path = folder / name;
            ResponseFiles::writeMonoFloatWav (path, rate, samples);
            return path;
        }

        // The key is IRPath followed by the slot number, the form slotFromKey maps to a slot.
        Result setPath (int slot, const std::string& path)
        {
            return engine.setMetadata (String::plusNumber ("IRPath", slot), Variant (String (path.c_str())));
        }
    };

    /** The loader's normalisation in double: absolute sum 4, negated when the minimum comes first. */
    std::vector<double> normalised (const std::vector<float>& response)
    {
        // Positions of the first maximum and the first minimum.
        const auto maxIndex = std::max_element (response.begin(), response.end()) - response.begin();
        const auto minIndex = std::min_element (response.begin(), response.end()) - response.begin();
        double sum = 0;
        for (const float x : response)
            sum += std::abs (double (x));
        std::vector<double> result;
        for (const float x : response)
            result.push_back (double (x) * (minIndex < maxIndex ? -4.0 : 4.0) / sum);
        return result;
    }
}

TEST_F (OrlekTest, DefaultsSoundSlotZeroOnlyAndSoloDecidesOverStatus)
{
    prepare (48000.0f);
    // Slot 1 at level 0.25 tells the two slots apart in the first output sample.
    engine.setParameter (index (1, Engine::outputLevel), 0.25f);

    struct Step
    {
        int parameter;
        float value;
        float expected;
    };
    // A parameter of −1 means no change, so the first step hears the defaults alone.
    const Step steps[] = {
        { -1, 0.0f, 0.5f },                          // defaults: slot 0 at level 0.5 only
        { index (0, Engine::status), 0.0f, 0.0f },   // nothing on
        { index (1, Engine::solo), 1.0f, 0.25f },    // solo 1 sounds whatever the status
        { index (0, Engine::status), 1.0f, 0.25f },
        { index (0, Engine::solo), 1.0f, 0.5f },     // solo 0 takes over
        { index (0, Engine::solo), 0.0f, 0.5f },     // back to the status flags
    };
    for (const auto& step : steps)
    {
        if (step.parameter >= 0)
            engine.setParameter (step.parameter, step.value);
        // Reset before each run so each step's output comes from its own impulse.
        engine.reset();
        const auto output = runMono (impulse (block));
        // Sample 0 is the sum of the levels of the sounding slots, and sample 1 must be exactly
        // zero.
        EXPECT_FLOAT_EQ (step.expected, output[0]) << "parameter " << step.parameter;
        EXPECT_EQ (0.0f, output[1]);
    }
    // Soloing slot 0 must have cleared slot 1's solo in the stored program.
    EXPECT_EQ (0.0f, engine.getParameterValue (index (1, Engine::solo))) << "solo 0 clears Solo1 in the program";
}

TEST_F (OrlekTest, SectionsAreLeftOutAtTheOuterEndsOnly)
{
    prepare (48000.0f);
    // Passing unchanged means sample 0 is exactly 0.5, slot 0's level, and every later sample
    // exactly 0.
    auto passesUnchanged = [this] {
        engine.reset();
        const auto output = runMono (impulse (2 * block));
        return output[0] == 0.5f && std::all_of (output.begin() + 1, output.end(), [] (float x) { return x == 0.0f; });
    };

    EXPECT_TRUE (passesUnchanged());
    // High-pass at 0.5 and low-pass at 0.9 alter the impulse; 0 and 1 leave it untouched.
    engine.setParameter (index (0, Engine::hpfFrequency), 0.5f);
    EXPECT_FALSE (passesUnchanged());
    engine.setParameter (index (0, Engine::hpfFrequency), 0.0f);
    EXPECT_TRUE (passesUnchanged());
    engine.setParameter (index (0, Engine::lpfFrequency), 0.9f);
    EXPECT_FALSE (passesUnchanged());
    engine.setParameter (index (0, Engine::lpfFrequency), 1.0f);
    EXPECT_TRUE (passesUnchanged());
}

TEST_F (OrlekTest, PhaseFlipsOnceAndInputLevelKeepsItsSign)
{
    prepare (48000.0f);
    engine.setParameter (index (0, Engine::phase), 1.0f);
    // Set twice, yet the expected output shows a single inversion.
    engine.setParameter (index (0, Engine::phase), 1.0f);
    EXPECT_FLOAT_EQ (-0.5f, runMono (impulse (block))[0]);

    engine.setParameter (index (0, Engine::inputLevel), 0.75f);   // +9 dB
    // 10^0.45 ≈ 2.818, so the expected sample is about −1.409, still negative.
    EXPECT_NEAR (-0.5f * std::pow (10.0f, 0.45f), runMono (impulse (block))[0], 1e-5);

    engine.setParameter (index (0, Engine::phase), 0.0f);
    EXPECT_NEAR (0.5f * std::pow (10.0f, 0.45f), runMono (impulse (block))[0], 1e-5);
}

TEST_F (OrlekTest, StereoPansSendEachChainToItsSideOrHalfToBoth)
{
    prepare (48000.0f);
    // Slot 1 on at its default level 0.5.
    engine.setParameter (index (1, Engine::status), 1.0f);
    std::vector<float> left, right;

    // Default pans keep slot 0 on the left and slot 1 on the right: left is 0.5·1 and right 0.5·2.
    runStereo (impulse (block), impulse (block, 2.0f), left, right, false);
    EXPECT_FLOAT_EQ (0.5f, left[0]);
    EXPECT_FLOAT_EQ (1.0f, right[0]);

    engine.setParameter (index (0, Engine::panning), 0.5f);
    engine.setParameter (index (1, Engine::panning), 0.5f);
    runStereo (impulse (block), impulse (block, 2.0f), left, right, false);
    // Centred, each chain sends half to each side: 0.25 + 0.5 = 0.75 on both.
    EXPECT_FLOAT_EQ (0.75f, left[0]);
    EXPECT_FLOAT_EQ (0.75f, right[0]);
}

TEST_F (OrlekTest, DualMonoMatchesADoubleConvolutionAndRunsInPlace)
{
    prepare (48000.0f);
    const auto response0 = ResponseFiles::decayingNoise (700, 1);
    const auto response1 = ResponseFiles::decayingNoise (300, 2);
    // Both files are at the engine's 48 kHz, so the model can use the samples without resampling.
    ASSERT_TRUE (setPath (0, writeResponse ("a.wav", 48000, response0)).success);
    ASSERT_TRUE (setPath (1, writeResponse ("b.wav", 48000, response1)).success);
    engine.setParameter (index (1, Engine::status), 1.0f);

    // The model uses the loader's normalisation of each response.
    const auto h0 = normalised (response0);
    const auto h1 = normalised (response1);
    const auto inLeft = noise (3000, 7);
    const auto inRight = noise (3000, 8);
    std::vector<float> outLeft, outRight;
    runStereo (inLeft, inRight, outLeft, outRight, true);

    // Both slots at output level 0.5 hear each input.
    auto expected = [&] (const std::vector<float>& x, size_t n) {
        double sum = 0;
        for (size_t k = 0; k <= n && k < h0.size(); ++k)
            sum += h0[k] * x[n - k];
        for (size_t k = 0; k <= n && k < h1.size(); ++k)
            sum += h1[k] * x[n - k];
        return 0.5 * sum;
    };
    double peak = 0, worst = 0;
    for (size_t n = 0; n < inLeft.size(); ++n)
    {
        const double left = expected (inLeft, n), right = expected (inRight, n);
        peak = std::max ({ peak, std::abs (left), std::abs (right) });
        worst = std::max ({ worst, std::abs (left - outLeft[n]), std::abs (right - outRight[n]) });
    }
    // The worst error must stay below 1e-5 of the largest model value.
    EXPECT_LT (worst, 1e-5 * peak);

    Engine inPlace { "Orlek", 44100.0f };
    inPlace.setSampleRate (48000.0f);
    inPlace.setBlockSize (block);
    // A second engine loaded with the same program runs in place and must match the first exactly.
    inPlace.loadProgram (engine.getProgram());
    auto left = inLeft, right = inRight;
    for (size_t done = 0; done < left.size(); done += block)
    {
        const int frames = int (std::min<size_t> (block, left.size() - done));
        inPlace.processRoutedDualMono (left.data() + done, right.data() + done, left.data() + done, right.data() + done, frames);
    }
    EXPECT_EQ (outLeft, left);
    EXPECT_EQ (outRight, right);
}

TEST_F (OrlekTest, CheckAndLoaderAnswerWithTheirMessages)
{
    prepare (48000.0f);
    const std::string text = folder / "text.wav";
    writeFileBytes (text, "this is no audio file at all, not even close.");
    const std::string empty = writeResponse ("empty.wav", 48000, {});
    // A file of 100 zero samples is reported as empty, like a file with none.
    const std::string silent = writeResponse ("silent.wav", 48000, std::vector<float> (100, 0.0f));
    const std::string valid = writeResponse ("valid.wav", 48000, ResponseFiles::decayingNoise (200, 3));
    const std::string missing = folder / "missing.wav";

    struct Case
    {
        std::string path;
        bool success;
        std::string message;
    };
    const Case cases[] = {
        { "", true, "OK" },
        { missing, false, "File: " + missing + " does not exist" },
        { text, false, "File: " + text + " is not a valid audio format" },
        { empty, false, "File: " + empty + " is empty" },
        { silent, false, "File: " + silent + " is empty" },
        { valid, true, "OK" },
    };
    for (const auto& c : cases)
    {
        const Result result = engine.canSetMetadata ("IRPath0", Variant (String (c.path.c_str())));
        EXPECT_EQ (c.success, result.success) << c.path;
        EXPECT_EQ (c.message, result.message.toStdString()) << c.path;
    }

    // A refused file leaves the slot and the stored path as they were.
    ASSERT_TRUE (setPath (0, valid).success);
    // A missing file is refused even after a valid one.
    EXPECT_FALSE (setPath (0, missing).success);
    EXPECT_EQ (valid, engine.getMetadata ("IRPath0").getString().toStdString());
    // The slot still holds the valid file's 200 samples.
    EXPECT_EQ (200, engine.getLiveSlot (0).getLeft().getLastPublished().getLength());

    // An empty path puts back a 64-sample response in the slot.
    ASSERT_TRUE (setPath (0, "").success);
    EXPECT_EQ (64, engine.getLiveSlot (0).getLeft().getLastPublished().getLength());
}

TEST_F (OrlekTest, OnlyTheTwoSlotKeysWithTextValuesAreAccepted)
{
    struct Case
    {
        const char* key;
        int slot;
    };
    // Only IRPath0 and IRPath1 map to a slot; a bare prefix, slot 7, a fraction, a sign, lower
    // case or a leading zero give −1.
    const Case keys[] = { { "IRPath0", 0 }, { "IRPath1", 1 },   { "IRPath", -1 },  { "IRPath7", -1 },
                          { "IRPath1.5", -1 }, { "IRPath-1", -1 }, { "irpath0", -1 }, { "IRPath01", -1 } };
    for (const auto& c : keys)
    {
        EXPECT_EQ (c.slot, Engine::slotFromKey (c.key)) << c.key;
        // An empty text value, so only the key decides the result.
        const Result result = engine.canSetMetadata (c.key, Variant (String ("")));
        EXPECT_EQ (c.slot >= 0, result.success) << c.key;
        if (c.slot < 0)
        {
            EXPECT_EQ (std::string ("Unknown Metadata key: ") + c.key, result.message.toStdString());
        }
    }

    // A number is refused even under a valid key.
    const Result number = engine.setMetadata ("IRPath1", Variant (1.0));
    EXPECT_FALSE (number.success);
    EXPECT_EQ ("Metadata value for IRPath1 is not a file path", number.message.toStdString());
}

TEST_F (OrlekTest, ARateChangeRebuildsBothSlotsEvenAfterTheFileIsGone)
{
    prepare (44100.0f);
    const std::string path = writeResponse ("long.wav", 44100, ResponseFiles::decayingNoise (20000, 4));
    ASSERT_TRUE (setPath (0, path).success);
    EXPECT_EQ (path, engine.getMetadata ("IRPath0").getString().toStdString()) << "the path is kept in the program";
    EXPECT_EQ (20000, engine.getLiveSlot (0).getLeft().getLastPublished().getLength());

    engine.setSampleRate (48000.0f);
    // 20000·48000/44100 ≈ 21768.7, giving 21769 samples.
    EXPECT_EQ (21769, engine.getLiveSlot (0).getLeft().getLastPublished().getLength());
    // The consolidation stage's copy of slot 0 is rebuilt too, its right side included.
    EXPECT_EQ (21769, engine.getConsolidationStage().getSlot (0).getRight().getLastPublished().getLength());

    // Once the file is deleted, going to 44.1 kHz and back to 48 kHz still yields 21769 samples.
    std::remove (path.c_str());
    engine.setSampleRate (44100.0f);
    engine.setSampleRate (48000.0f);
    EXPECT_EQ (21769, engine.getLiveSlot (0).getLeft().getLastPublished().getLength());

    // Slot 1 never had a path: its response has 64 samples and starts with 1.
    const auto& neverSet = engine.getLiveSlot (1).getLeft().getLastPublished();
    ASSERT_EQ (64, neverSet.getLength());
    EXPECT_EQ (1.0f, neverSet.getResponse()[0]);
}

TEST_F (OrlekTest, ASlotSilencedDuringNoiseResumesWithoutItsOldTail)
{
    prepare (48000.0f);
    ASSERT_TRUE (setPath (0, writeResponse ("a.wav", 48000, ResponseFiles::decayingNoise (2000, 5))).success);
    // Slot 1 at level 0, so soloing it makes the whole output silent.
    engine.setParameter (index (1, Engine::outputLevel), 0.0f);

    runMono (noise (4096, 9));
    // While slot 1 is soloed, slot 0 does not sound during the second noise.
    engine.setParameter (index (1, Engine::solo), 1.0f);
    runMono (noise (4096, 10));
    engine.setParameter (index (1, Engine::solo), 0.0f);
    // Silent input afterwards must give exact zeros, so none of slot 0's tail from the first noise
    // comes back.
    const auto output = runMono (std::vector<float> (4096, 0.0f));
    EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x) { return x == 0.0f; }));
}

TEST_F (OrlekTest, ConsolidationRendersBothSlotsIntoTheFourPairs)
{
    prepare (48000.0f);
    auto& stage = engine.getConsolidationStage();
    using Stage = CabinetConsolidationStage;

    // With slot 0 off and slot 1 not on by default, consolidating gives four 64-sample pairs of
    // zeros and silent output.
    engine.setParameter (index (0, Engine::status), 0.0f);
    engine.setParameter (Engine::consolidateIndex, 1.0f);
    EXPECT_TRUE (engine.isConsolidated());
    for (const auto pair : { Stage::mono, Stage::dualRight, Stage::stereoLeft, Stage::stereoRight })
    {
        const auto& convolver = stage.getPair (pair).getLastPublished();
        ASSERT_EQ (64, convolver.getLength());
        EXPECT_TRUE (std::all_of (convolver.getResponse(), convolver.getResponse() + 64, [] (float x) { return x == 0.0f; }));
    }
    const auto silent = runMono (noise (256, 1));
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float x) { return x == 0.0f; }));

    // Unit impulses at level 0.5, slot 0 panned left and slot 1 right.
    engine.setParameter (Engine::consolidateIndex, 0.0f);
    EXPECT_FALSE (engine.isConsolidated());
    engine.setParameter (index (0, Engine::status), 1.0f);
    engine.setParameter (index (1, Engine::status), 1.0f);
    engine.setParameter (index (1, Engine::outputLevel), 0.25f);
    // Slot 0 at 0.5 panned left and slot 1 at 0.25 panned right: mono and dual right get 0.75,
    // stereo left 0.5, stereo right 0.25.
    engine.setParameter (Engine::consolidateIndex, 1.0f);
    EXPECT_FLOAT_EQ (0.75f, stage.getPair (Stage::mono).getLastPublished().getResponse()[0]);
    EXPECT_FLOAT_EQ (0.75f, stage.getPair (Stage::dualRight).getLastPublished().getResponse()[0]);
    EXPECT_FLOAT_EQ (0.5f, stage.getPair (Stage::stereoLeft).getLastPublished().getResponse()[0]);
    EXPECT_FLOAT_EQ (0.25f, stage.getPair (Stage::stereoRight).getLastPublished().getResponse()[0]);
    // Consolidated mono processing plays the summed 0.75.
    EXPECT_FLOAT_EQ (0.75f, runMono (impulse (block))[0]);

    const auto* before = &stage.getPair (Stage::mono).getLastPublished();
    engine.setBlockSize (block);
    // An unchanged block size keeps the same published convolver object, while size 128 publishes
    // a new one with that block size.
    EXPECT_EQ (before, &stage.getPair (Stage::mono).getLastPublished()) << "the same block size leaves the pairs alone";
    engine.setBlockSize (128);
    EXPECT_EQ (128, stage.getPair (Stage::mono).getLastPublished().getBlockSize());
}

TEST_F (OrlekTest, ConsolidationKeepsALongResponseWhole)
{
    // A 44.1 kHz file loaded at 96 kHz is resampled to more than twice its length.
    prepare (96000.0f);
    ASSERT_TRUE (setPath (0, writeResponse ("long.wav", 44100, ResponseFiles::decayingNoise (20000, 6))).success);
    // 43538 samples resampled, less a trailing one or two below the convolver's threshold.
    const int length = engine.getLiveSlot (0).getLeft().getLastPublished().getLength();
    ASSERT_GT (length, 43500);
    engine.setParameter (index (0, Engine::delay), 0.5f);

    engine.setParameter (Engine::consolidateIndex, 1.0f);
    // The plain delay in milliseconds times 96 samples per millisecond at 96 kHz.
    const int delaySamples = int (std::lround (engine.getParameterPlainValue (index (0, Engine::delay)) * 96.0f));
    // The consolidated pair must hold the whole response plus the delay, short by at most 2
    // samples.
    EXPECT_GE (engine.getConsolidationStage().getPair (CabinetConsolidationStage::mono).getLastPublished().getLength(),
               length + delaySamples - 2);
}

TEST_F (OrlekTest, BlocksAndAudioThreadParametersAllocateNothing)
{
    prepare (48000.0f);
    ASSERT_TRUE (setPath (0, writeResponse ("a.wav", 48000, ResponseFiles::decayingNoise (3000, 7))).success);
    engine.setParameter (index (1, Engine::status), 1.0f);
    const auto input = noise (block, 3);
    std::vector<float> left (block), right (block);

    EXPECT_EQ (0, AllocationCounter::countDuring ([&] {
        for (int round = 0; round < 20; ++round)
        {
            // Every parameter below consolidateIndex takes a new value each round, from 0 to 1 in
            // steps of 0.1.
            for (int parameter = 0; parameter < Engine::consolidateIndex; ++parameter)
                engine.setParameter (parameter, float ((round * 7 + parameter) % 11) / 10.0f);
            engine.processRoutedMono (input.data(), left.data(), block);
            engine.processRoutedStereo (input.data(), input.data(), left.data(), right.data(), block);
            engine.processRoutedDualMono (input.data(), input.data(), left.data(), right.data(), block);
            // reset inside the counted span must not allocate either.
            engine.reset();
        }
    }));
}
