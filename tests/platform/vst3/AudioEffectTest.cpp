/*
 * Tests the AudioEffect base through a subclass that exposes its protected setup record and
 * message allocation. Each test gets a fresh effect and a HostApplication to use as host context
 * from the fixture. The tests check the result codes of setup, initialize and terminate,
 * connection, messages and bus arrangements, and that a refused setup leaves the record unchanged.
 */
#include "platform/vst3/AudioEffect.h"

#include "platform/vst3/VST3ProcessData.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
/** Exposes the setup record and the message allocation of the base. */
class Effect : public AudioEffect
{
public:
    const ProcessSetup& setup() const { return processSetup; }
    using AudioEffect::allocateMessage;
};

/** A peer that takes every message. */
class Peer : public IConnectionPoint
{
public:
    // Reference counting does nothing and returns 1, because the peers live on the test's stack
    // and must not be deleted through release.
    virtual ~Peer() = default;
    tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify (IMessage*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct EffectTest : ::testing::Test
{
    // owned takes over the reference that new gives, so the effect is freed when the fixture ends.
    IPtr<Effect> effect = owned (new Effect());
    HostApplication host;
};
}

TEST_F (EffectTest, StartsWithTheDefaultSetupRecord)
{
    EXPECT_EQ (effect->setup().maxSamplesPerBlock, 1024);
    EXPECT_EQ (effect->setup().sampleRate, 44100.0);
    EXPECT_EQ (effect->setup().symbolicSampleSize, kSample32);
    EXPECT_EQ (effect->setup().processMode, kRealtime);

    ProcessSetup doubles { kOffline, kSample64, 512, 48000.0 };
    // A 64-bit sample size is refused with kResultFalse and a zero block size with
    // kInvalidArgument, and the second refusal leaves the default 1024 in place; a 32-bit setup is
    // then stored.
    EXPECT_EQ (effect->setupProcessing (doubles), kResultFalse);
    ProcessSetup empty { kRealtime, kSample32, 0, 48000.0 };
    EXPECT_EQ (effect->setupProcessing (empty), kInvalidArgument);
    EXPECT_EQ (effect->setup().maxSamplesPerBlock, 1024);
    ProcessSetup floats { kOffline, kSample32, 512, 48000.0 };
    EXPECT_EQ (effect->setupProcessing (floats), kResultOk);
    EXPECT_EQ (effect->setup().sampleRate, 48000.0);
}

TEST_F (EffectTest, RefusesRepeatedAndNullArguments)
{
    Peer peer, stranger;
    EXPECT_EQ (effect->initialize (nullptr), kInvalidArgument);
    EXPECT_EQ (effect->initialize (&host), kResultOk);
    // A second initialize, a second peer while one is connected, and disconnecting a peer that was
    // never connected all give kResultFalse; null pointers give kInvalidArgument throughout.
    EXPECT_EQ (effect->initialize (&host), kResultFalse);
    EXPECT_EQ (effect->connect (nullptr), kInvalidArgument);
    EXPECT_EQ (effect->connect (&peer), kResultOk);
    EXPECT_EQ (effect->connect (&stranger), kResultFalse);
    EXPECT_EQ (effect->disconnect (&stranger), kResultFalse);
    EXPECT_EQ (effect->disconnect (nullptr), kInvalidArgument);
    EXPECT_EQ (effect->notify (nullptr), kInvalidArgument);
    EXPECT_EQ (effect->disconnect (&peer), kResultOk);
    EXPECT_TRUE (VST3ProcessData::isMissing (nullptr));
    EXPECT_EQ (effect->terminate(), kResultOk);
}

TEST_F (EffectTest, MakesMessagesWithAndWithoutAHostContext)
{
    // A message can be allocated before initialize, with no host context, and again after it; the
    // caller releases each one.
    IMessage* own = effect->allocateMessage();
    ASSERT_NE (own, nullptr);
    own->setMessageID ("Ping");
    EXPECT_STREQ (own->getMessageID(), "Ping");
    EXPECT_EQ (own->getAttributes()->setInt ("Value", 7), kResultOk);
    own->release();

    ASSERT_EQ (effect->initialize (&host), kResultOk);
    IMessage* hosted = effect->allocateMessage();
    ASSERT_NE (hosted, nullptr);
    hosted->release();
    effect->terminate();
}

TEST_F (EffectTest, BusArrangementsAreCheckedByCountAndIndex)
{
    ASSERT_NE (effect->addAudioInput (STR16 ("In"), SpeakerArr::kStereo), nullptr);
    ASSERT_NE (effect->addAudioOutput (STR16 ("Out"), SpeakerArr::kStereo), nullptr);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ (effect->getBusArrangement (kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ (arrangement, SpeakerArr::kStereo);
    EXPECT_EQ (effect->getBusArrangement (kOutput, 1, arrangement), kInvalidArgument);
    EXPECT_EQ (effect->getBusArrangement (kInput, -1, arrangement), kInvalidArgument);
    EXPECT_EQ (effect->getAudioInput (1), nullptr);

    SpeakerArrangement mono = SpeakerArr::kMono;
    // A null array with a nonzero count gives kInvalidArgument. Counts that differ from the one
    // input bus and one output bus give kResultFalse. A matching mono request is applied, and the
    // input bus then reports one channel.
    EXPECT_EQ (effect->setBusArrangements (nullptr, 1, &mono, 1), kInvalidArgument);
    EXPECT_EQ (effect->setBusArrangements (&mono, 1, &mono, 0), kResultFalse);
    EXPECT_EQ (effect->setBusArrangements (&mono, 1, &mono, 1), kResultTrue);
    BusInfo info {};
    EXPECT_EQ (effect->getBusInfo (kAudio, kInput, 0, info), kResultTrue);
    EXPECT_EQ (info.channelCount, 1);
    EXPECT_EQ (effect->getBusInfo (kAudio, kInput, 1, info), kInvalidArgument);
}
