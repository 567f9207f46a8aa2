/*
 * Checks, on one thread, how ConvolverHandOver moves responses from publication to the convolver
 * that process() runs. A new hand-over starts as a 64-sample unit impulse, and publish() and
 * publishBlockSize() take effect at the next process() call. A later publication replaces one not
 * yet adopted, while block size, partitioning and deferred builds carry over to what is published.
 * Every response here is a gain, a single nonzero first tap, so the output for constant input 1
 * reads back which response played.
 */
#include "dsp/convolution/ConvolverHandOver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** A response that scales its input by gain. */
    std::vector<float> gainResponse (float gain)
    {
        // Only the first of the 100 taps is nonzero, so each output sample is the input times
        // gain.
        std::vector<float> response (100, 0.0f);
        response[0] = gain;
        return response;
    }

    // Runs one four-sample block of ones and returns its last sample, which equals the gain of the
    // response that block ran with.
    float outputForUnitInput (ConvolverHandOver& handOver)
    {
        const float input[4] = { 1, 1, 1, 1 };
        float output[4] = {};
        handOver.process (input, output, 4);
        return output[3];
    }
}

TEST (ConvolverHandOver, StartsWithTheUnitImpulse)
{
    ConvolverHandOver handOver;
    EXPECT_NEAR (outputForUnitInput (handOver), 1.0f, 1e-6);
    EXPECT_EQ (handOver.getActive().getLength(), 64);
}

TEST (ConvolverHandOver, PublicationIsAdoptedAtTheNextBlock)
{
    ConvolverHandOver handOver;
    const auto response = gainResponse (3.0f);
    handOver.publish (response.data(), 100);
    EXPECT_NEAR (outputForUnitInput (handOver), 3.0f, 1e-5);
}

TEST (ConvolverHandOver, TwoPublicationsBeforeOneAdoptionLeaveOnlyTheSecond)
{
    ConvolverHandOver handOver;
    const auto first = gainResponse (2.0f), second = gainResponse (5.0f);
    handOver.publish (first.data(), 100);
    handOver.publish (second.data(), 100);

    // The first process() call adopts the second publication directly; a further adoptLatest()
    // with nothing new keeps it.
    EXPECT_NEAR (outputForUnitInput (handOver), 5.0f, 1e-5);
    handOver.adoptLatest();
    EXPECT_NEAR (outputForUnitInput (handOver), 5.0f, 1e-5);
}

TEST (ConvolverHandOver, PublicationsAfterAdoptionAlternateTheConvolvers)
{
    ConvolverHandOver handOver;
    for (float gain : { 2.0f, 3.0f, 4.0f, 6.0f })
    {
        const auto response = gainResponse (gain);
        handOver.publish (response.data(), 100);
        EXPECT_NEAR (outputForUnitInput (handOver), gain, 1e-5);
    }
}

TEST (ConvolverHandOver, BlockSizeAndUnitImpulseRepublishTheResponse)
{
    ConvolverHandOver handOver;
    auto response = gainResponse (4.0f);
    response.resize (1000, 0.0f);   // the silent tail is trimmed down to 64 samples
    handOver.publish (response.data(), 1000);
    EXPECT_EQ (handOver.getLastPublished().getLength(), 64);
    EXPECT_EQ (handOver.getLastPublished().getBlockSize(), 64);

    handOver.publishBlockSize (200);
    // A requested block size of 200 comes back as 256, and the republished response keeps its
    // trimmed length.
    EXPECT_EQ (handOver.getLastPublished().getBlockSize(), 256);
    EXPECT_EQ (handOver.getLastPublished().getLength(), 64);
    EXPECT_NEAR (outputForUnitInput (handOver), 4.0f, 1e-5);
    // The process() call above adopted the rebuilt response at its new block size.
    EXPECT_EQ (handOver.getActive().getBlockSize(), 256);

    // The unit impulse is published at the block size set earlier, not at the default.
    handOver.publishUnitImpulse();
    EXPECT_EQ (handOver.getLastPublished().getBlockSize(), 256);
    EXPECT_NEAR (outputForUnitInput (handOver), 1.0f, 1e-6);
}

TEST (ConvolverHandOver, ReblockingAPublicationNotYetAdoptedKeepsItsResponse)
{
    ConvolverHandOver handOver;
    const auto response = gainResponse (6.0f);
    handOver.publish (response.data(), 100);
    handOver.publishBlockSize (128);   // rebuilds into the very convolver it withdrew

    EXPECT_NEAR (outputForUnitInput (handOver), 6.0f, 1e-5);
    EXPECT_EQ (handOver.getActive().getBlockSize(), 128);
}

TEST (ConvolverHandOver, PublishesWithThePartitioningSetForItsResponsesAndBlockSizes)
{
    const std::vector<float> response (20000, 0.5f);
    ConvolverHandOver handOver;
    handOver.setPartitioning (PartitionPlan::Choice::uniform);
    handOver.publishBlockSize (32);
    handOver.publish (response.data(), static_cast<int> (response.size()));
    EXPECT_EQ (handOver.getLastPublished().getTailCount(), 0);
    // Uniform partitioning leaves no tail segments and splits 20000 samples into 20000 / 32 = 625
    // partitions; at 64 it is 312.5, rounded up to 313.
    EXPECT_EQ (handOver.getLastPublished().getHeadPartitionCount(), 625);

    handOver.publishBlockSize (64);
    EXPECT_EQ (handOver.getLastPublished().getTailCount(), 0);
    EXPECT_EQ (handOver.getLastPublished().getHeadPartitionCount(), 313);
}

TEST (ConvolverHandOver, DeferredPublicationsKeepTheirResponseUntilBuiltAndThenPlayIt)
{
    ConvolverHandOver handOver;
    handOver.setBuildsDeferred (true);
    const auto response = gainResponse (0.5f);
    handOver.publish (response.data(), static_cast<int> (response.size()));
    handOver.publishBlockSize (128);
    // Before buildDeferred() runs, the last published convolver already reports the trimmed
    // length, the first tap and the block size set after the publication.
    EXPECT_EQ (handOver.getLastPublished().getLength(), 64);   // trimmed as a built one is
    EXPECT_EQ (handOver.getLastPublished().getResponse()[0], 0.5f);
    EXPECT_EQ (handOver.getLastPublished().getBlockSize(), 128);

    handOver.buildDeferred();
    // The 64 trimmed samples fit in one partition of 128.
    EXPECT_EQ (handOver.getLastPublished().getPartitionCount(), 1);
    EXPECT_FLOAT_EQ (outputForUnitInput (handOver), 0.5f);

    handOver.buildDeferred();   // already built: nothing to do
    EXPECT_FLOAT_EQ (outputForUnitInput (handOver), 0.5f);
}
