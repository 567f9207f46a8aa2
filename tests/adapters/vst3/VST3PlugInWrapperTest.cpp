/*
 * Exercises the VST3 wrapper through the Instance harness, which pairs a processor and a
 * controller around a test core, a host and a recording host handler. The factory tests check the
 * class and factory records built from a descriptor. The connection tests drive the handshake
 * between the two sides and its refusal of forged or foreign peers. The restart tests check that
 * tail, latency and program changes are gathered and asked of the host once, at the next host call
 * or run-loop tick. The processor tests push Block buffers through process, and the state tests
 * round-trip and attack getState and setState. Tests that need the full parameter set call connect
 * first, because only two parameters exist before it.
 */
#include "WrapperInstanceSupport.h"

#include "adapters/vst3/VST3PlugInWrapperFactory.h"
#include "adapters/vst3/VST3PlugInWrapperHostHandler.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "platform/vst3/VST3Messages.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "support/AllocationCounter.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using wrapper::Instance;
using wrapper::LendingHost;
using wrapper::ScriptedStream;

namespace
{
// The wrapper's own bypass parameter, used as a parameter-change id and as a tag for the
// controller.
constexpr ParamID bypassId = VST3PlugInWrapper::bypassParameterId;
// Samples per channel in every Block, and the step by which the silence test counts frames.
constexpr int frames = 8;

/** A stereo block of ones in separate buffers, with its parameter changes. */
struct Block
{
    // Inputs hold 1.0 and outputs start at 7.0, so an output still at 7.0 was never written. The
    // tests read 2.0 where processing ran and 1.0 where the buffers were left alone.
    Block()
    {
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < frames; ++i)
            {
                in[c][i] = 1.0f;
                out[c][i] = 7.0f;
            }
            // The pointer arrays point into the members of this same object, so a Block must not
            // be copied or moved once its data is handed to process.
            inPointers[c] = in[c];
            outPointers[c] = out[c];
        }
        input.numChannels = 2;
        input.channelBuffers32 = inPointers;
        output.numChannels = 2;
        output.channelBuffers32 = outPointers;
        data.numSamples = frames;
        data.symbolicSampleSize = kSample32;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        // Every block carries the same changes queue, so tests fill block.changes before calling
        // process and clear it between calls.
        data.inputParameterChanges = &changes;
    }

    float in[2][frames];
    float out[2][frames];
    float* inPointers[2];
    float* outPointers[2];
    AudioBusBuffers input;
    AudioBusBuffers output;
    VST3ParameterChanges changes { 8, 4 };
    ProcessData data;
};

// Saves the processor's state into an empty scripted stream and returns the bytes written,
// flagging a failure if getState does not return kResultOk. The tests show the first byte is the
// bypass flag, '0' or '1', with the bank after it.
std::string stateOf (VST3PlugInWrapper::Processor& processor)
{
    ScriptedStream stream ("");
    EXPECT_EQ (processor.getState (&stream), kResultOk);
    return stream.bytes;
}

// Walks every parameter index and counts the entries whose id matches, so a result above 1 shows
// that a parameter was registered twice.
int32 countWithId (EditController& controller, ParamID id)
{
    int32 found = 0;
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info {};
        controller.getParameterInfo (i, info);
        found += info.id == id ? 1 : 0;
    }
    return found;
}
}

TEST (VST3PlugInWrapperFactoryTest, ClassRecordsEndInTheProductCodeAndAreNotDistributable)
{
    AudioApplicationDescriptor descriptor;
    descriptor.setName ("Tester");
    // Both records are built from the same descriptor and product code, so only the leading byte
    // tells the processor class from the controller class.
    const PClassInfo2 processor = VST3PlugInWrapper::Factory::makeProcessorClass (descriptor, wrapper::productCode);
    const PClassInfo2 controller = VST3PlugInWrapper::Factory::makeControllerClass (descriptor, wrapper::productCode);
    // The product code fills the last four of the sixteen class-id bytes, offsets 12 to 15.
    EXPECT_EQ (std::memcmp (processor.cid + 12, "VLTO", 4), 0);
    EXPECT_EQ (std::memcmp (controller.cid + 12, "VLTO", 4), 0);
    EXPECT_EQ (static_cast<unsigned char> (processor.cid[0]), 0xAA);
    EXPECT_EQ (static_cast<unsigned char> (controller.cid[0]), 0x11);
    // Zero class flags is what the test name calls not distributable.
    EXPECT_EQ (processor.classFlags, 0u);
    EXPECT_EQ (controller.classFlags, 0u);
    EXPECT_STREQ (processor.category, "Audio Module Class");
    EXPECT_STREQ (controller.category, "Component Controller Class");
    EXPECT_STREQ (processor.subCategories, "Fx");
    EXPECT_STREQ (controller.name, "Tester Controller");
    EXPECT_STREQ (processor.sdkVersion, "VST 3.6.12");
    // The largest int32, which the VST3 interfaces use for an unlimited number of instances.
    EXPECT_EQ (processor.cardinality, 0x7FFFFFFF);
}

TEST (VST3PlugInWrapperFactoryTest, VendorWebAndMailAreCutAndTerminated)
{
    AudioApplicationDescriptor descriptor;
    // Each field is longer than its fixed array in PFactoryInfo. The checks below expect the text
    // cut to the array size less one, so the last byte stays a terminator.
    descriptor.setVendor (std::string (100, 'v').c_str());
    descriptor.setUrl (std::string (300, 'u').c_str());
    descriptor.setEmail (std::string (200, 'e').c_str());
    const PFactoryInfo info = VST3PlugInWrapper::Factory::makeFactoryInfo (descriptor);
    EXPECT_EQ (std::string (info.vendor), std::string (PFactoryInfo::kNameSize - 1, 'v'));
    EXPECT_EQ (std::string (info.url), std::string (PFactoryInfo::kURLSize - 1, 'u'));
    EXPECT_EQ (std::string (info.email), std::string (PFactoryInfo::kEmailSize - 1, 'e'));
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST (VST3PlugInWrapperConnectionTest, ParametersAppearOnceAfterTheConnectionWithReadOnlyAndHiddenRespected)
{
    Instance instance;
    // Before the connection only two parameters exist; the handshake adds three more, five in all.
    EXPECT_EQ (instance.controller->getParameterCount(), 2);
    instance.connect();
    EXPECT_EQ (instance.controller->getParameterCount(), 5);
    ParameterInfo info {};
    ASSERT_EQ (instance.controller->getParameterInfoByTag (1, info), kResultOk);
    EXPECT_EQ (info.flags, ParameterInfo::kIsReadOnly);
    // Tag 2 is hidden: it counts toward the five, yet a lookup by tag gives kResultFalse.
    EXPECT_EQ (instance.controller->getParameterInfoByTag (2, info), kResultFalse);
    ASSERT_EQ (instance.controller->getParameterInfoByTag (bypassId, info), kResultOk);
    EXPECT_EQ (info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);

    // A second connection message adds nothing twice.
    instance.processor->disconnect (instance.controller);
    instance.connect();
    EXPECT_EQ (instance.controller->getParameterCount(), 5);
    EXPECT_EQ (countWithId (*instance.controller, 0), 1);
    EXPECT_EQ (instance.processor->connect (nullptr), kInvalidArgument);
}

TEST (VST3PlugInWrapperConnectionTest, AStrangersDisconnectIsRefusedAndKeepsTheController)
{
    Instance instance;
    Instance stranger;
    instance.connect();
    // The disconnect names a controller that was never connected, so it is refused and the real
    // connection keeps its application.
    EXPECT_EQ (instance.processor->disconnect (stranger.controller), kResultFalse);
    EXPECT_NE (instance.controller->getAudioApplication(), nullptr);
}

TEST (VST3PlugInWrapperConnectionTest, ForgedAddressesAreRefused)
{
    Instance instance;
    VST3PlugInWrapper::Processor::HostHandler* realHandler = &instance.processor->getHostHandler();
    int fake = 0;
    // Three address pairs: both pointing at a local int, a fake application with the real host
    // handler, and both zero. The controller must refuse each and stay at its two parameters.
    const int64 cases[][2] = { { reinterpret_cast<intptr_t> (&fake), reinterpret_cast<intptr_t> (&fake) },
                               { reinterpret_cast<intptr_t> (&fake), reinterpret_cast<intptr_t> (realHandler) },
                               { 0, 0 } };
    for (const auto& addresses : cases)
    {
        IPtr<IMessage> message = owned (VST3Messages::allocate (&instance.host));
        ASSERT_NE (message, nullptr);
        message->setMessageID ("AudioProcessorConnected");
        message->getAttributes()->setInt ("AudioApplicationAddress", addresses[0]);
        message->getAttributes()->setInt ("HostHandlerAddress", addresses[1]);
        EXPECT_EQ (instance.controller->notify (message), kResultFalse);
        EXPECT_EQ (instance.controller->getParameterCount(), 2);
    }
    EXPECT_EQ (instance.controller->notify (nullptr), kInvalidArgument);
}

TEST (VST3PlugInWrapperConnectionTest, EitherSideMayGoFirstAndTheOtherStopsFollowingIt)
{
    {
        Instance instance;
        instance.connect();
        // Processor goes first: once it is terminated and released, the controller no longer
        // reports an application but still accepts edits.
        instance.processor->terminate();
        instance.processor->release();
        instance.processor = nullptr;
        EXPECT_EQ (instance.controller->getAudioApplication(), nullptr);
        EXPECT_EQ (instance.controller->setParamNormalized (0, 0.3), kResultOk);
    }
    {
        Instance instance;
        instance.connect();
        // Controller goes first: the core's edits and dirty mark after it is released have no
        // expectation, so the test checks that these calls still return normally.
        instance.controller->release();
        instance.controller = nullptr;
        instance.core->setParameterAndNotifyHost (0, 0.75f);
        instance.core->markDirty();
    }
    {
        // Terminated and initialised again, the controller gets its parameters back on reconnecting.
        Instance instance;
        // Reconnecting after the controller's terminate and initialize must register all five
        // parameters again.
        instance.connect();
        instance.controller->terminate();
        instance.controller->initialize (&instance.host);
        instance.processor->disconnect (instance.controller);
        instance.connect();
        EXPECT_EQ (instance.controller->getParameterCount(), 5);
    }
}

TEST (VST3PlugInWrapperConnectionTest, EditsAndDirtyMarksReachTheHost)
{
    Instance instance;
    instance.connect();
    instance.core->setParameterAndNotifyHost (0, 0.75f);
    // An edit made in the core reaches the controller's normalized value at once.
    EXPECT_DOUBLE_EQ (instance.controller->getParamNormalized (0), 0.75);
    instance.handler.calls.clear();
    const double before = instance.controller->getParamNormalized (VST3PlugInWrapper::reservedParameterId);
    // A dirty mark makes exactly one host-handler call, a perform whose id is checked as a prefix
    // of the recorded text, and it changes the reserved parameter's value.
    instance.processor->getHostHandler().markDirty();
    ASSERT_EQ (instance.handler.calls.size(), 1u);
    EXPECT_EQ (instance.handler.calls[0].rfind ("perform 1937007464 ", 0), 0u);
    EXPECT_NE (instance.controller->getParamNormalized (VST3PlugInWrapper::reservedParameterId), before);
}

TEST (VST3PlugInWrapperConnectionTest, AWholeProgramUpdatesTheControllerAndRestartsWithFlag4)
{
    Instance instance;
    instance.connect();
    // Adds a second program copied from the current one, so program 1 exists to be selected.
    instance.core->getBankEditor().addProgram (Program ("Loud", instance.core->getCurrentProgram()), false);
    instance.core->selectProgram (1, true);
    // Program 1 differs from program 0 only where the controller has changed parameter 3.
    instance.controller->setParamNormalized (3, 0.9);
    instance.handler.calls.clear();
    // Selecting program 0 must copy each of its values to the controller, then ask for exactly one
    // restart with flag 4 at the next makeAskedRestarts.
    instance.core->selectProgram (0, true);
    for (ParamID id : { 0u, 1u, 3u })
        EXPECT_FLOAT_EQ (static_cast<float> (instance.controller->getParamNormalized (id)),
                         instance.core->getCurrentProgram().getParameterValue (static_cast<int> (id)));
    instance.controller->makeAskedRestarts();
    EXPECT_EQ (instance.restarts(), std::vector<std::string> { "restart 4" });

    // The same values again: nothing for the host to read.
    instance.handler.calls.clear();
    // Selecting the same program again changes no value the host holds, so no restart is asked.
    instance.core->selectProgram (0, true);
    instance.controller->makeAskedRestarts();
    EXPECT_TRUE (instance.restarts().empty());
}

TEST (VST3PlugInWrapperRestartTest, WhatAHostCallAsksForIsMadeOnceAtTheNextHostCallAlsoAfterTerminateAndInitialize)
{
    Instance instance;
    instance.connect();
    // With 4800, the calls below set the tail to 4800 and then 4801, the latency to 48 and
    // parameter 3 to 0.48, then apply the whole program.
    for (int samples : { 4800, 9600 })
    {
        instance.handler.calls.clear();
        // Inside one call of the host: the tail reported twice, the latency, a whole program.
        instance.core->setTailLength (samples);
        instance.core->setLatency (samples / 100);
        instance.core->setTailLength (samples + 1);
        instance.core->setParameter (3, true, static_cast<float> (samples) / 10000.0f);
        instance.core->applyCurrentProgram();
        // All of these happen inside one host call, so nothing goes out yet, though getTailSamples
        // already reports the latest tail.
        EXPECT_TRUE (instance.restarts().empty()) << "tail " << samples;
        EXPECT_EQ (instance.processor->getTailSamples(), uint32 (samples + 1));

        // The next host call sends the requests together, once: 12 combines the 4 a program asks
        // for with the 8 that a tail alone asks for in the run-loop test. The second call finds
        // nothing left.
        instance.controller->setParamNormalized (0, 0.5);
        instance.controller->setParamNormalized (0, 0.5);
        EXPECT_EQ (instance.restarts(), std::vector<std::string> { "restart 12" }) << "tail " << samples;

        // The validator's terminate and initialize leave no peer to send a message through.
        instance.processor->terminate();
        instance.processor->initialize (&instance.host);
    }
}

TEST (VST3PlugInWrapperRestartTest, ALatencyAndTailBackAtWhatTheHostKnowsAskNothing)
{
    Instance instance;
    instance.connect();
    instance.handler.calls.clear();
    instance.core->setTailLength (4800);
    instance.core->setLatency (64);
    // Tail and latency end at 0, the values the host already holds, so the next host call has
    // nothing to ask.
    instance.core->setTailLength (0);
    instance.core->setLatency (0);
    instance.controller->setParamNormalized (0, 0.5);
    EXPECT_TRUE (instance.restarts().empty());
}

TEST (VST3PlugInWrapperRestartTest, ChangesWhileTheHostSetsTheProcessorUpAreReadWhenItActivates)
{
    Instance instance;
    instance.connect();
    // Asked for before the host sets the processor up, then overtaken by it.
    instance.core->setTailLength (100);
    instance.handler.calls.clear();
    SpeakerArrangement mono = SpeakerArr::kMono;
    ProcessSetup setup { kRealtime, kSample32, 512, 48000.0 };
    EXPECT_EQ (instance.processor->setBusArrangements (&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ (instance.processor->setupProcessing (setup), kResultOk);
    // After activation the processor reports 4800, not the 100 asked before, and the pending
    // request is dropped instead of being sent later.
    EXPECT_EQ (instance.processor->setActive (true), kResultOk);
    EXPECT_TRUE (instance.restarts().empty()) << "nothing inside the host's set-up calls";
    EXPECT_EQ (instance.processor->getTailSamples(), 4800u);

    instance.controller->setParamNormalized (0, 0.5);
    EXPECT_TRUE (instance.restarts().empty()) << "the host read the new tail when it activated the processor";
}

TEST (VST3PlugInWrapperRestartTest, ARunLoopTheHostLendsMakesThemOnItsTickAndKeepsNoTimer)
{
    LendingHost context;
    {
        // Built with the lending host as its run-loop context, so pending restarts go out on the
        // host's tick and not on a host call.
        Instance instance (2, 2, nullptr, &context);
        instance.connect();
        instance.handler.calls.clear();
        instance.core->setTailLength (4800);
        // Two tail changes before any tick add up to one request.
        instance.core->setTailLength (9600);
        EXPECT_TRUE (instance.restarts().empty());
        context.tick();
        context.tick();
        // Only a tail changed here, so the single restart carries flag 8.
        EXPECT_EQ (instance.restarts(), std::vector<std::string> { "restart 8" });
    }
    // Once the instance is destroyed the lent run loop is left with no timer.
    EXPECT_EQ (context.timerCount(), 0);
}

TEST (VST3PlugInWrapperProcessorTest, ArrangementsFollowTheTable)
{
    Instance instance;
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement arrangement = 0;
    // Mono in, mono out is accepted.
    EXPECT_EQ (instance.processor->setBusArrangements (&mono, 1, &mono, 1), kResultOk);
    const AudioBus* monoInput = instance.processor->getAudioInput (0);
    const int programsApplied = instance.core->programsApplied;
    // Asking for the same mono pair again keeps the same input bus object and applies no program
    // again.
    EXPECT_EQ (instance.processor->setBusArrangements (&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ (instance.processor->getAudioInput (0), monoInput);
    EXPECT_EQ (instance.core->programsApplied, programsApplied);
    instance.processor->getBusArrangement (kOutput, 0, arrangement);
    EXPECT_EQ (arrangement, SpeakerArr::kMono);
    // Mono in with stereo out is refused, and after this refusal the input reads back as stereo,
    // not the mono set before.
    EXPECT_EQ (instance.processor->setBusArrangements (&mono, 1, &stereo, 1), kResultFalse);
    instance.processor->getBusArrangement (kInput, 0, arrangement);
    EXPECT_EQ (arrangement, SpeakerArr::kStereo);
    EXPECT_EQ (instance.processor->setBusArrangements (&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ (instance.processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultOk);
    // Two input buses, a stereo pair and an unchecked second entry, are refused; null input
    // arrangements with a count of 1 are an invalid argument.
    EXPECT_EQ (instance.processor->setBusArrangements (&stereo, 2, &stereo, 1), kResultFalse);
    EXPECT_EQ (instance.processor->setBusArrangements (nullptr, 1, &stereo, 1), kInvalidArgument);
}

TEST (VST3PlugInWrapperProcessorTest, AfterMonoTerminateAndInitializeWriteBothChannels)
{
    Instance instance;
    SpeakerArrangement mono = SpeakerArr::kMono;
    instance.processor->setBusArrangements (&mono, 1, &mono, 1);
    // Terminate and initialize return the buses to stereo, so processing must write the second
    // channel as well.
    instance.processor->terminate();
    instance.processor->initialize (&instance.host);
    SpeakerArrangement arrangement = 0;
    instance.processor->getBusArrangement (kOutput, 0, arrangement);
    EXPECT_EQ (arrangement, SpeakerArr::kStereo);
    Block block;
    EXPECT_EQ (instance.processor->process (block.data), kResultOk);
    EXPECT_FLOAT_EQ (block.out[1][frames - 1], 2.0f);
}

TEST (VST3PlugInWrapperProcessorTest, BypassFollowsTheLastPointAndLeavesInPlaceBuffersAlone)
{
    Instance instance;
    Block block;
    // Two points in the block: 1.0 at offset 0, then 0.49 at offset 4. The last point decides, and
    // 0.49 leaves bypass off, so the block is processed to 2.0.
    block.changes.add (bypassId, 0, 1.0);
    block.changes.add (bypassId, 4, 0.49);
    instance.processor->process (block.data);
    EXPECT_FALSE (instance.processor->isBypassed());
    EXPECT_FLOAT_EQ (block.out[0][0], 2.0f);

    block.changes.clear();
    // 0.5 is enough to bypass.
    block.changes.add (bypassId, 0, 0.5);
    // With outputs aliased onto the inputs, a bypassed block must leave the in-place samples at
    // their input value of 1.0.
    block.outPointers[0] = block.in[0];
    block.outPointers[1] = block.in[1];
    instance.processor->process (block.data);
    EXPECT_TRUE (instance.processor->isBypassed());
    EXPECT_FLOAT_EQ (block.in[0][0], 1.0f);

    // Leaving bypass resets the chain first.
    const int resets = instance.core->resets;
    block.changes.clear();
    block.changes.add (bypassId, 0, 0.0);
    instance.processor->process (block.data);
    EXPECT_EQ (instance.core->resets, resets + 1);
}

TEST (VST3PlugInWrapperProcessorTest, PartlySilentBlocksAreProcessed)
{
    Instance instance;
    Block block;
    // Silence flag 1 marks only the first channel as silent, so the block is processed and the
    // output silence flags come back as 0.
    block.input.silenceFlags = 1;
    EXPECT_EQ (instance.processor->process (block.data), kResultOk);
    EXPECT_EQ (block.output.silenceFlags, 0u);
    EXPECT_FLOAT_EQ (block.out[1][0], 2.0f);
    // Wholly silent input with a core that reports no tail is still processed.
    block.input.silenceFlags = 3;
    instance.processor->process (block.data);
    // Both blocks reached the core.
    EXPECT_EQ (instance.core->blocks, 2);
}

TEST (VST3PlugInWrapperProcessorTest, SilentInputIsClearedOnlyOnceWhatSoundedLastHasRungOut)
{
    // The tail reported when the input last sounded, or a longer one reported since, whatever
    // the main thread reports in between (a shorter response taking over from a longer one).
    struct Case
    {
        const char* name;
        // name labels the case; whenSounding is the tail set before the last sounding block,
        // duringSilence the tail set after 16 silent frames, and rings the frames of silence after
        // which the output may be flagged silent.
        int whenSounding, duringSilence, rings;
    };
    const Case cases[] = { { "shorter since", 1000, 100, 1000 }, { "longer since", 1000, 2000, 2000 } };
    for (const Case& c : cases)
    {
        Instance instance;
        Block block;
        instance.core->setTailLength (c.whenSounding);
        // One sounding block, then only silent ones from here on.
        instance.processor->process (block.data);
        block.input.silenceFlags = 3;
        int silent = 0;
        // silent counts frames of silent input processed before the current block. The bound of
        // four times rings only stops the loop if the output is never flagged silent.
        for (; silent < 4 * c.rings; silent += frames)
        {
            // The change of tail comes after two silent blocks, 16 frames.
            if (silent == 2 * frames)
                instance.core->setTailLength (c.duringSilence);
            instance.processor->process (block.data);
            // The first block that comes back with silence flags set ends the count.
            if (block.output.silenceFlags != 0)
                break;
        }
        // silent goes up in steps of 8, so for the shorter case with 1000 to ring the first
        // flagged block must come at exactly 1000; the longer case needs 2000.
        EXPECT_GE (silent, c.rings) << c.name;
        EXPECT_LT (silent, c.rings + frames) << c.name;
    }
}

TEST (VST3PlugInWrapperProcessorTest, MalformedBlocksGive2AfterTheirChanges)
{
    Instance instance;

    struct Case
    {
        const char* name;
        void (*spoil) (Block&);
        tresult expected;
    };
    // Each case spoils one part of an otherwise valid block: no buses at all is accepted, counts
    // without a bus array, a null channel or a negative sample count are invalid arguments, and an
    // unknown sample size gives kResultFalse.
    const Case cases[] = {
        { "no buses", [] (Block& b) { b.data.numInputs = 0; b.data.numOutputs = 0; b.data.inputs = nullptr; }, kResultOk },
        { "counts without buses", [] (Block& b) { b.data.inputs = nullptr; }, kInvalidArgument },
        { "missing channel", [] (Block& b) { b.outPointers[1] = nullptr; }, kInvalidArgument },
        { "negative count", [] (Block& b) { b.data.numSamples = -1; }, kInvalidArgument },
        { "sample size 2", [] (Block& b) { b.data.symbolicSampleSize = 2; }, kResultFalse },
    };
    for (const Case& c : cases)
    {
        Block block;
        // A change at 0.125 that must reach the core even when the audio part of the block is
        // rejected; the core records it as "3=0.12".
        block.changes.add (3, 0, 0.125);
        c.spoil (block);
        // The core's record is cleared per case so each case sees only its own change.
        instance.core->changes.clear();
        EXPECT_EQ (instance.processor->process (block.data), c.expected) << c.name;
        ASSERT_EQ (instance.core->changes.size(), 1u) << c.name;
        EXPECT_EQ (instance.core->changes[0], "3=0.12") << c.name;
    }
}

TEST (VST3PlugInWrapperProcessorTest, HostileIdsAndValuesAreFiltered)
{
    Instance instance;
    Block block;
    // An out-of-range id, id 4, a NaN value and 7.0 for parameter 3. Only the last gets through,
    // held to 1.00; the other three are dropped.
    block.changes.add (0xFFFFFFFF, 0, 0.5);
    block.changes.add (4, 0, 0.5);
    block.changes.add (0, 0, std::numeric_limits<double>::quiet_NaN());
    block.changes.add (3, 0, 7.0);
    instance.core->changes.clear();
    instance.processor->process (block.data);
    ASSERT_EQ (instance.core->changes.size(), 1u);
    EXPECT_EQ (instance.core->changes[0], "3=1.00");

    instance.connect();
    // The controller also refuses an unknown id and NaN, but accepts -3.0 and holds it at 0.0.
    EXPECT_EQ (instance.controller->setParamNormalized (0xFFFFFFFF, 0.5), kResultFalse);
    EXPECT_EQ (instance.controller->setParamNormalized (0, std::numeric_limits<double>::quiet_NaN()), kResultFalse);
    EXPECT_EQ (instance.controller->setParamNormalized (0, -3.0), kResultOk);
    EXPECT_EQ (instance.controller->getParamNormalized (0), 0.0);
}

TEST (VST3PlugInWrapperProcessorTest, BlocksWithChangesAllocateNothing)
{
    Instance instance;
    Block block;
    // A first block outside the count, so allocations the first call may make are not counted.
    instance.processor->process (block.data);
    const long allocations = AllocationCounter::countDuring ([&] {
        for (int i = 0; i < 4; ++i)
        {
            block.changes.clear();
            block.changes.add (0, 0, 0.1 * i);
            // Bypass turns on in the third block and off in the fourth, so switching both ways
            // happens while allocations are counted.
            block.changes.add (bypassId, 0, i == 2 ? 1.0 : 0.0);
            instance.processor->process (block.data);
        }
    });
    EXPECT_EQ (allocations, 0);
}

TEST (VST3PlugInWrapperStateTest, RoundTripAndShortReads)
{
    Instance instance;
    instance.connect();
    // Parameter 0 set in the core and bypass turned on by a block, so the saved state carries both
    // and begins with '1'.
    instance.core->setParameter (0, true, 0.8f);
    Block block;
    block.changes.add (bypassId, 0, 1.0);
    instance.processor->process (block.data);
    const std::string saved = stateOf (*instance.processor);
    ASSERT_EQ (saved[0], '1');

    Instance other;
    other.connect();
    // The other instance reads the saved bytes in small reads and must end with identical state,
    // bypass included.
    ScriptedStream stream (saved, 5);
    EXPECT_EQ (other.processor->setState (&stream), kResultOk);
    EXPECT_TRUE (other.processor->isBypassed());
    EXPECT_EQ (stateOf (*other.processor), saved);
    ScriptedStream again (saved);
    // The controller reads the same bytes and must show bypass on and parameter 0 at 0.8.
    EXPECT_EQ (other.controller->setComponentState (&again), kResultOk);
    EXPECT_DOUBLE_EQ (other.controller->getParamNormalized (bypassId), 1.0);
    EXPECT_FLOAT_EQ (static_cast<float> (other.controller->getParamNormalized (0)), 0.8f);

    // A bank padded with blanks to exactly 2048 bytes behind the bypass byte.
    std::string padded = saved.substr (1);
    ASSERT_LT (padded.size(), 2048u);
    padded.append (2048 - padded.size(), ' ');
    ScriptedStream exact ("0" + padded);
    EXPECT_EQ (other.processor->setState (&exact), kResultOk);
    EXPECT_FALSE (other.processor->isBypassed());
    // The padding is not kept: saving again gives '0' followed by the original bank.
    EXPECT_EQ (stateOf (*other.processor), std::string ("0") + saved.substr (1));
}

TEST (VST3PlugInWrapperStateTest, AfterTheComponentsTerminateAndInitializeTheControllerFollowsRestoredStates)
{
    // As the format's validator does: the component alone goes through terminate and initialize,
    // and nothing connects it again.
    Instance instance;
    instance.connect();
    Block on;
    on.changes.add (bypassId, 0, 1.0);
    on.changes.add (0, 0, 0.25);
    instance.processor->process (on.data);
    // Saved with bypass on and parameter 0 at 0.25; the block and controller edits below then move
    // both sides to off and 0.75.
    const std::string saved = stateOf (*instance.processor);
    Block off;
    off.changes.add (bypassId, 0, 0.0);
    off.changes.add (0, 0, 0.75);
    instance.processor->process (off.data);
    instance.controller->setParamNormalized (bypassId, 0.0);
    instance.controller->setParamNormalized (0, 0.75);

    ASSERT_EQ (instance.processor->terminate(), kResultOk);
    ASSERT_EQ (instance.processor->initialize (&instance.host), kResultOk);
    ScriptedStream stream (saved);
    // Without a new connection, the restored processor and then the controller reading the same
    // bytes must both show the saved bypass and parameter values.
    ASSERT_EQ (instance.processor->setState (&stream), kResultOk);
    ScriptedStream again (saved);
    EXPECT_EQ (instance.controller->setComponentState (&again), kResultOk);
    EXPECT_TRUE (instance.processor->isBypassed());
    EXPECT_DOUBLE_EQ (instance.controller->getParamNormalized (bypassId), 1.0);
    EXPECT_FLOAT_EQ (static_cast<float> (instance.controller->getParamNormalized (0)), 0.25f);
}

TEST (VST3PlugInWrapperStateTest, AutomationFromQueuesAloneIsInTheSavedState)
{
    // A host that sends automation only through the blocks, never to the controller.
    Instance instance;
    instance.connect();
    Block block;
    // Two points for parameter 3 in one block; 0.625 at offset 4 is last and is the value saved.
    block.changes.add (3, 0, 0.25);
    block.changes.add (3, 4, 0.625);
    instance.processor->process (block.data);
    const std::string saved = stateOf (*instance.processor);

    Instance other;
    other.connect();
    ScriptedStream stream (saved);
    ASSERT_EQ (other.processor->setState (&stream), kResultOk);
    EXPECT_FLOAT_EQ (other.core->getCurrentProgram().getParameterValue (3), 0.625f);
    // Restoring hands the value to the core as a parameter change, recorded as "3=0.62".
    EXPECT_NE (std::find (other.core->changes.begin(), other.core->changes.end(), "3=0.62"), other.core->changes.end());
    EXPECT_EQ (stateOf (*other.processor), saved);
}

TEST (VST3PlugInWrapperStateTest, HostileStatesChangeNothing)
{
    Instance instance;
    instance.connect();
    Block block;
    block.changes.add (bypassId, 0, 1.0);
    instance.processor->process (block.data);
    ScriptedStream good (stateOf (*instance.processor));
    // The controller first follows the bypassed state, so its bypass value starts at 1.0.
    instance.controller->setComponentState (&good);
    const std::string bank = stateOf (*instance.processor).substr (1);

    std::string badProgram = bank;
    const size_t at = badProgram.find ("\"Default Program\"");
    ASSERT_NE (at, std::string::npos);
    // The first digit after the default program's quoted name is replaced by "99", giving a bank
    // the processor refuses.
    badProgram.replace (badProgram.find_first_of ("0123456789", at), 1, "99");
    // A controller edit after the save; edited is the state every refused case below must leave in
    // place.
    instance.controller->setParamNormalized (0, 0.875);
    const std::string edited = stateOf (*instance.processor);

    struct Case
    {
        const char* name;
        ScriptedStream stream;
    };
    Case cases[] = {
        { "empty", ScriptedStream ("") },
        { "bypass byte alone", ScriptedStream ("0") },
        { "fails mid-way", ScriptedStream ("0" + bank, 3, 40) },
        { "cut short, in short reads", ScriptedStream (std::string ("0") + bank.substr (0, bank.size() / 2), 7) },
        { "over the cap", ScriptedStream ("0" + std::string (100u << 20, ' ')) },
        { "refused program", ScriptedStream ("0" + badProgram) },
    };
    for (Case& c : cases)
    {
        // Each refused stream must also leave the controller's values alone; the position is reset
        // so the controller reads the same bytes from the start.
        EXPECT_EQ (instance.processor->setState (&c.stream), kResultFalse) << c.name;
        c.stream.position = 0;
        instance.controller->setComponentState (&c.stream);
        EXPECT_EQ (stateOf (*instance.processor), edited) << c.name;
        EXPECT_DOUBLE_EQ (instance.controller->getParamNormalized (bypassId), 1.0) << c.name;
        EXPECT_DOUBLE_EQ (instance.controller->getParamNormalized (0), 0.875) << c.name;
    }

    // The bypass byte alone turns nothing on either.
    Block off;
    off.changes.add (bypassId, 0, 0.0);
    instance.processor->process (off.data);
    // With bypass off, a stream holding only '1' is refused and must not turn bypass on.
    ScriptedStream on ("1");
    EXPECT_EQ (instance.processor->setState (&on), kResultFalse);
    EXPECT_FALSE (instance.processor->isBypassed());

    ScriptedStream shortWrite ("");
    // A stream that takes only 10 bytes cannot hold the whole state, so getState reports failure.
    shortWrite.writeLimit = 10;
    EXPECT_EQ (instance.processor->getState (&shortWrite), kResultFalse);
    EXPECT_EQ (instance.processor->setState (nullptr), kInvalidArgument);
}

TEST (VST3PlugInWrapperControllerTest, TheBypassReadsBackItsOwnTextsUnderAnyLocale)
{
    struct Case
    {
        ParamValue value;
        const char16_t* shown;
        const char16_t* typed;
    };
    // Each value's displayed text and a typed form that differs only in letter case must both
    // parse back to that value.
    const Case cases[] = { { 0.0, u"Off", u"off" }, { 1.0, u"On", u"ON" } };
    Instance instance;
    CommaLocale comma;
    ASSERT_TRUE (comma.isBuilt());
    // The texts are checked under the C locale and under one that writes decimals with a comma.
    for (const char* locale : { "C", comma.name() })
    {
        ASSERT_NE (std::setlocale (LC_ALL, locale), nullptr) << locale;
        for (const Case& c : cases)
        {
            String128 shown {};
            ASSERT_EQ (instance.controller->getParamStringByValue (bypassId, c.value, shown), kResultOk);
            EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (shown)), c.shown) << locale;
            for (const char16_t* text : { c.shown, c.typed })
            {
                ParamValue read = -1.0;
                std::u16string typed (text);
                EXPECT_EQ (instance.controller->getParamValueByString (bypassId, reinterpret_cast<TChar*> (typed.data()), read), kResultOk)
                    << locale;
                EXPECT_EQ (read, c.value) << locale;
            }
        }
    }
    // The C locale is restored so tests that follow format numbers as usual.
    std::setlocale (LC_ALL, "C");
}

TEST (VST3PlugInWrapperHostHandlerTest, TransportAnswersFollowTheLastContext)
{
    Instance instance;
    TimeInfoProvider::TimeInfo info;
    // Before any block with a process context, there is no time information to report.
    EXPECT_FALSE (instance.processor->getHostHandler().getTimeInfo (info));
    Block block;
    ProcessContext context {};
    context.sampleRate = 48000.0;
    context.state = ProcessContext::kSmpteValid | ProcessContext::kPlaying | ProcessContext::kTempoValid;
    context.tempo = 120.0;
    // Each row is frames per second, frame-rate flags and the code getTimeInfo is expected to
    // give: 30 drop gives 5, 29 with or without the drop flag gives 2, and 48 gives 99.
    const int rates[][3] = { { 30, FrameRate::kDropRate, 5 }, { 29, 0, 2 }, { 29, FrameRate::kDropRate, 2 }, { 48, 0, 99 } };
    for (const auto& rate : rates)
    {
        context.frameRate.framesPerSecond = static_cast<uint32> (rate[0]);
        context.frameRate.flags = static_cast<uint32> (rate[1]);
        block.data.processContext = &context;
        instance.processor->process (block.data);
        ASSERT_TRUE (instance.processor->getHostHandler().getTimeInfo (info));
        EXPECT_EQ (info.frameRateCode, rate[2]);
        EXPECT_TRUE (info.playing);
        EXPECT_EQ (info.tempo, 120.0);
        // The context's state has no time-signature flag, yet the numerator reads 4.
        EXPECT_EQ (info.timeSignatureNumerator, 4);
    }
    AudioDeviceProperties in, out;
    AudioDeviceSettings settings;
    EXPECT_EQ (instance.processor->getHostHandler().getAudioDeviceSettings (in, out, settings).message,
               ::String ("Operation not supported by the host"));
}
