/*
 * Writes WAV bytes into a temporary folder and prepares them at an engine rate, then checks the
 * resulting samples and length, or the refusal reason. The tests cover which channel is taken,
 * normalisation to an absolute sum of four, the sign of the result, the length after resampling,
 * and why unplayable files are refused. Google Test builds a fresh fixture for each test. Within a
 * test the same response is prepared again and again, and after a refusal its length must read
 * zero.
 */
#include "engine/PreparedImpulseResponse.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    using Refusal = PreparedImpulseResponse::Refusal;

    // Calls sample for each index in turn; zero frames gives an empty vector.
    std::vector<float> mono (int frames, float (*sample) (int))
    {
        std::vector<float> samples (size_t (frames), 0.0f);
        for (int i = 0; i < frames; ++i)
            samples[size_t (i)] = sample (i);
        return samples;
    }

    // Sums in double so the comparison with 4 is not limited by float rounding over long
    // responses.
    double absoluteSum (const PreparedImpulseResponse& response)
    {
        double sum = 0;
        for (int i = 0; i < response.getLength(); ++i)
            sum += std::abs (double (response.getSamples()[i]));
        return sum;
    }

    struct PreparedImpulseResponseTest : testing::Test
    {
        TemporaryFolder folder;
        PreparedImpulseResponse response;

        // Each call writes to the same file name, so it replaces the bytes from the previous case
        // before preparing.
        Refusal prepareFile (const std::string& bytes, double engineRate)
        {
            const std::string path = folder / "response.wav";
            writeFileBytes (path, bytes);
            return response.prepare (path.c_str(), engineRate);
        }
    };
}

// The left channel's absolute sum is 0.5 + 0.25 + 0.125 + 0 + 0.125 = 1, so every sample is scaled
// by 4. The constant 0.9 on the right channel must not appear anywhere.
TEST_F (PreparedImpulseResponseTest, StereoGivesTheLeftChannelNormalisedToAnAbsoluteSumOfFour)
{
    const std::vector<float> left { 0.5f, 0.25f, -0.125f, 0.0f, 0.125f };
    std::vector<float> interleaved;
    for (const float sample : left)
    {
        interleaved.push_back (sample);
        interleaved.push_back (0.9f);
    }
    ASSERT_EQ (prepareFile (floatWav (2, 44100, interleaved), 44100.0), Refusal::none);

    ASSERT_EQ (response.getLength(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (response.getSamples()[i], left[size_t (i)] * 4.0f);
    EXPECT_NEAR (absoluteSum (response), 4.0, 1e-5);
}

TEST_F (PreparedImpulseResponseTest, PolarityKeepsTheLargestPositiveExcursionFirst)
{
    struct Case { std::vector<float> samples; std::vector<float> expected; };
    // Traced: {-0.5, 0.5} has an absolute sum of 1 and becomes {-2, 2}, which is inverted to {2,
    // -2}. The four-sample case sums to 2 and becomes {-1, 1, -1, 1}, which is inverted. A single
    // negative sample stays negative.
    for (const Case& c : { Case { { -0.5f, 0.5f }, { 2.0f, -2.0f } },          // minimum first: inverted
                           Case { { 0.5f, -0.5f }, { 2.0f, -2.0f } },          // maximum first: kept
                           Case { { 0.3f }, { 4.0f } },                         // one sample: its sign times 4
                           Case { { -0.3f }, { -4.0f } },
                           Case { { -0.5f, 0.5f, -0.5f, 0.5f }, { 1.0f, -1.0f, 1.0f, -1.0f } } })
    {
        SCOPED_TRACE (c.samples.size());
        ASSERT_EQ (prepareFile (floatWav (1, 48000, c.samples), 48000.0), Refusal::none);
        ASSERT_EQ (response.getLength(), int (c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ (response.getSamples()[i], c.expected[i]);
    }
}

TEST_F (PreparedImpulseResponseTest, LoudAndTinyResponsesNormaliseWithoutOverflowOrUnderflow)
{
    // Three times the float maximum is beyond float range, yet the absolute sum must still come
    // out as 4.
    const float loud = std::numeric_limits<float>::max();
    ASSERT_EQ (prepareFile (floatWav (1, 44100, { loud, loud, -loud }), 44100.0), Refusal::none);
    EXPECT_NEAR (absoluteSum (response), 4.0, 1e-5);

    // 4 divided by the smallest denormal is beyond float range, yet the single non-zero sample
    // must become exactly 4.
    const float tiny = std::numeric_limits<float>::denorm_min();
    ASSERT_EQ (prepareFile (floatWav (1, 44100, { tiny, 0.0f }), 44100.0), Refusal::none);
    EXPECT_EQ (response.getSamples()[0], 4.0f);
}

// Expected lengths are 20000 × engine rate / file rate, truncated, plus one. For example, 20000 ×
// 44100 / 48000 = 18375 gives 18376, and 20000 × 192000 / 44100 = 87074.8 gives 87075.
TEST_F (PreparedImpulseResponseTest, AnotherRateIsResampledToTheTruncatedLengthPlusOne)
{
    struct Case { uint32_t fileRate; double engineRate; int length; };
    // A decaying cosine is finite and never all zero, so no refusal interferes.
    const std::vector<float> samples = mono (20000, [] (int i) { return float (std::exp (-i / 2000.0) * std::cos (i * 0.05)); });

    for (const Case& c : { Case { 48000, 44100.0, 18376 }, Case { 44100, 48000.0, 21769 }, Case { 44100, 192000.0, 87075 } })
    {
        SCOPED_TRACE (c.engineRate);
        ASSERT_EQ (prepareFile (floatWav (1, c.fileRate, samples), c.engineRate), Refusal::none);
        EXPECT_EQ (response.getLength(), c.length);
        EXPECT_NEAR (absoluteSum (response), 4.0, 1e-5);
    }
}

TEST_F (PreparedImpulseResponseTest, ResponsesThatCannotPlayAreRefusedWithTheirReason)
{
    struct Case { const char* name; std::string bytes; Refusal refusal; };
    std::vector<float> withNaN (100, 0.1f);
    withNaN[50] = std::numeric_limits<float>::quiet_NaN();

    for (const Case& c : { Case { "all zero", floatWav (1, 44100, std::vector<float> (100, 0.0f)), Refusal::silent },
                           Case { "one NaN", floatWav (1, 44100, withNaN), Refusal::notFinite },
                           Case { "infinity", floatWav (1, 44100, { 0.5f, std::numeric_limits<float>::infinity() }), Refusal::notFinite },
                           Case { "4 kHz", floatWav (1, 4000, { 0.5f, 0.25f }), Refusal::rateOutOfRange },
                           Case { "1 MHz", floatWav (1, 1000000, { 0.5f, 0.25f }), Refusal::rateOutOfRange },
                           Case { "no frames", floatWav (1, 44100, {}), Refusal::empty },
                           Case { "fewer frames than channels", floatWav (3, 44100, { 0.5f, 0.5f, 0.5f }), Refusal::empty },
                           Case { "text", "this is not a sound", Refusal::unreadable } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (prepareFile (c.bytes, 44100.0), c.refusal);
        // A refusal leaves nothing prepared, even though the previous case had prepared a
        // response.
        EXPECT_EQ (response.getLength(), 0);
    }
}

TEST_F (PreparedImpulseResponseTest, HugeChannelCountsAndFilesThatAreNoRegularFilesAreRefusedUnread)
{
    // Sparse files announcing 1.3 GB (65535 channels, fewer frames than channels) and 80 MB.
    struct Case { uint16_t channels; Refusal refusal; };
    for (const Case c : { Case { 65535, Refusal::empty }, Case { 4000, Refusal::tooLarge } })
    {
        SCOPED_TRACE (c.channels);
        const std::string sparse = folder / "sparse.wav";
        const uint32_t dataBytes = uint32_t (c.channels) * 20000u;
        writeFileBytes (sparse, wavHeader (1, c.channels, 44100, 8, dataBytes));
        // truncate extends the file to the header plus the announced data size without writing the
        // data. The refusal therefore has to come from the header alone.
        ASSERT_EQ (::truncate (sparse.c_str(), off_t (44) + off_t (dataBytes)), 0);
        EXPECT_EQ (response.prepare (sparse.c_str(), 44100.0), c.refusal);
    }

    const std::string fifo = folder / "fifo.wav";
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, so a refusal here shows the file was turned
    // away without being read.
    EXPECT_EQ (response.prepare (fifo.c_str(), 44100.0), Refusal::unreadable);

    // A directory and a missing path both count as unreadable.
    EXPECT_EQ (response.prepare (folder.path().c_str(), 44100.0), Refusal::unreadable);
    EXPECT_EQ (response.prepare ((folder / "missing.wav").c_str(), 44100.0), Refusal::unreadable);
}

TEST (PreparedImpulseResponse, RefusalsReadAsTheCheckMessages)
{
    // Both message texts begin with a space, and a file that is not finite reads the same as an
    // invalid format.
    EXPECT_STREQ (PreparedImpulseResponse::describe (Refusal::silent), " is empty");
    EXPECT_STREQ (PreparedImpulseResponse::describe (Refusal::notFinite), " is not a valid audio format");
}
