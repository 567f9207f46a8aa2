/*
 * These tests check when Velto's VST3 wrapper asks the host to restart the component, and that a
 * block flagged silent is cleared only once the output has rung out. The Velto fixture builds,
 * connects and activates a processor and controller the way a host does. Its hostCall marks the
 * handler, so any restart asked while the host is inside a call lands in insideCalls, which every
 * test expects to stay empty. betweenHostCalls then lets the controller make the restarts it was
 * asked for, and the tests count those in restarts. Program changes, response loads, rate changes,
 * state restores and full automation are each checked against the restarts and latency changes
 * they may cause.
 */
#include "adapters/vst3/VST3PlugInWrapperController.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "engine/ApplicationFactory.h"
#include "engine/PlugInProperties.h"
#include "engine/ResponseFiles.h"
#include "engine/VeltoApplicationCore.h"
#include "engine/VeltoDefaultBank.h"
#include "platform/vst3/VST3HostObject.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/EmptyDocuments.h"
#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The block size is used both as the maximum in setUp and as the length of every process call.
constexpr int32 frames = 512;
constexpr double rate = 44100.0;
constexpr ParamID roomLevel = VeltoApplicationCore::roomLevel;

/** The host's component handler: writes down every restart, and every one asked for while the
    host was inside one of its own calls. */
class Handler : public VST3HostObject<IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (ParamID) override { return kResultOk; }
    // A restart asked during a host call is kept apart from the others, so the tests can require
    // that nothing is asked there.
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        (insideHostCall ? insideCalls : restarts).push_back (flags);
        return kResultOk;
    }

    int latencyRestarts() const
    {
        // Counts restarts whose flags include the latency bit; a restart carrying several flags
        // counts once.
        return int (std::count_if (restarts.begin(), restarts.end(), [] (int32 flags) { return (flags & kLatencyChanged) != 0; }));
    }

    bool insideHostCall = false;
    std::vector<int32> restarts;
    std::vector<int32> insideCalls;
};

/** Velto as a VST3 host holds it: the product's processor and controller, connected, set up for
    stereo blocks at 44.1 kHz and active. Every call it makes stands for one call of the host. */
struct Velto
{
    Velto()
    {
        processor = new VST3PlugInWrapper::Processor (std::unique_ptr<AudioApplication> (createApplication()), getPlugInUniqueID());
        controller = new VST3PlugInWrapper::Controller();
        processor->initialize (&host);
        controller->initialize (&host);
        // The processor is connected before the handler is set, and setUp comes last, so the
        // instance starts active.
        processor->connect (controller);
        controller->setComponentHandler (&handler);
        setUp (rate);
    }

    // Teardown deactivates first and detaches the handler, so nothing is recorded into a handler
    // that is being destroyed, then undoes the setup in reverse order.
    ~Velto()
    {
        processor->setActive (false);
        controller->setComponentHandler (nullptr);
        processor->disconnect (controller);
        controller->terminate();
        processor->terminate();
        controller->release();
        processor->release();
    }

    // Relies on createApplication building a VeltoApplicationCore; the static_cast does no check.
    VeltoApplicationCore& core() { return static_cast<VeltoApplicationCore&> (*processor->getApplication().getCore()); }

    void setUp (double sampleRate)
    {
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        ProcessSetup setup { kRealtime, kSample32, frames, sampleRate };
        // The whole reconfiguration counts as one host call. The processor is made inactive around
        // it, because VST3 allows bus arrangements and processing setup only while inactive.
        hostCall ([&] {
            processor->setActive (false);
            processor->setBusArrangements (&stereo, 1, &stereo, 1);
            processor->setupProcessing (setup);
            processor->setActive (true);
        });
    }

    template <typename Call>
    void hostCall (Call&& call)
    {
        // The flag is set only for the duration of the call, so restarts asked afterwards go to
        // restarts.
        handler.insideHostCall = true;
        call();
        handler.insideHostCall = false;
    }

    /** Between host calls: an editor's idle tick, or the next host call, makes what was asked. */
    void betweenHostCalls() { controller->makeAskedRestarts(); }

    /** One block of the input through the processor with the changes queued; the largest output
        magnitude, and whether the block came back cleared as silent. */
    float process (const float* input, uint64 silenceFlags, bool& cleared)
    {
        std::vector<float> outLeft (frames), outRight (frames);
        // The same mono input feeds both channels.
        const float* in[] = { input, input };
        float* out[] = { outLeft.data(), outRight.data() };
        AudioBusBuffers inputs {}, outputs {};
        inputs.numChannels = outputs.numChannels = 2;
        // AudioBusBuffers takes non-const pointers, but the input is only read.
        inputs.channelBuffers32 = const_cast<float**> (in);
        outputs.channelBuffers32 = out;
        // One bit per channel, so 3 marks both stereo channels silent.
        inputs.silenceFlags = silenceFlags;
        ProcessData data;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs;
        // The queued changes apply to this block only and are cleared afterwards, so a test queues
        // new ones for each block.
        data.inputParameterChanges = &changes;
        processor->process (data);
        changes.clear();
        // Any output silence bit set by the processor counts as cleared.
        cleared = outputs.silenceFlags != 0;
        float largest = 0.0f;
        for (int i = 0; i < frames; ++i)
            largest = std::max ({ largest, std::fabs (outLeft[size_t (i)]), std::fabs (outRight[size_t (i)]) });
        return largest;
    }

    HostApplication host;
    Handler handler;
    VST3ParameterChanges changes { 32, 4 };
    VST3PlugInWrapper::Processor* processor;
    VST3PlugInWrapper::Controller* controller;
};

/** The built-in bank, whose responses are not in the empty documents folder unless a test
    writes them. */
class VeltoVST3Host : public ::testing::Test
{
protected:
    Variant response (int length)
    {
        // Named by length, e.g. cabinet9000.wav, so responses of different lengths never overwrite
        // each other.
        const std::string path = documents.folder / ("cabinet" + std::to_string (length) + ".wav");
        ResponseFiles::writeMonoFloatWav (path, 44100, ResponseFiles::decayingNoise (length, 3u));
        return Variant (::String (path.c_str()));
    }

    EmptyDocuments documents;
};
}

TEST_F (VeltoVST3Host, AutomationOfEveryParameterInEveryBlockAsksNoRestart)
{
    Velto velto;
    const std::vector<float> noise = makeNoise (frames, 5u);
    std::vector<ParamID> ids;
    // Only automatable parameters are collected; the test expects 22 of them.
    for (int32 i = 0; i < velto.controller->getParameterCount(); ++i)
    {
        ParameterInfo info {};
        velto.controller->getParameterInfo (i, info);
        if ((info.flags & ParameterInfo::kCanAutomate) != 0)
            ids.push_back (info.id);
    }
    ASSERT_EQ (ids.size(), 22u);

    // Three seconds, every value new in every block, mirrored to the controller as hosts do.
    unsigned seed = 17u;
    bool cleared = false;
    // int(3 * 44100) / 512 gives 258 blocks.
    for (int block = 0; block < int (3.0 * rate) / frames; ++block)
    {
        for (ParamID id : ids)
        {
            // The linear congruential step makes the sequence repeat from run to run; the top 24
            // of the 32 bits, divided by 2^24, give a value in [0, 1).
            seed = seed * 1664525u + 1013904223u;
            const double value = double (seed >> 8) / double (1 << 24);
            velto.changes.add (id, 0, value);
            // The controller side is set inside a host call, so any restart it asked would show up
            // in insideCalls.
            velto.hostCall ([&] { velto.controller->setParamNormalized (id, value); });
        }
        velto.process (noise.data(), 0, cleared);
        // Flushing after each block moves any pending restart into restarts, which must stay
        // empty.
        velto.betweenHostCalls();
    }
    EXPECT_TRUE (velto.handler.restarts.empty());
    EXPECT_TRUE (velto.handler.insideCalls.empty());
}

TEST_F (VeltoVST3Host, EachProgramChangeAsksOneRestartAtMostAndALatencyOneOnlyForANewTail)
{
    // The responses the built-in programs name, each of its own length, as a user has them.
    ResponseFiles::writeNamedResponses (std::string (VeltoDefaultBank::getBuiltInText(), size_t (VeltoDefaultBank::getBuiltInLength())),
                                        documents.folder / "docs", 44100);
    Velto velto;
    VeltoApplicationCore& core = velto.core();
    ASSERT_EQ (core.getProgramCount(), 10);

    // As the editor's program menu does, on the host's main thread, through the bank twice.
    int newTails = 0, sameTails = 0;
    for (int step = 0; step < 20; ++step)
    {
        // Steps 0-19 visit programs 0-9 twice, so a program is also selected again after the whole
        // bank has been through.
        const int program = step % 10;
        const uint32 tail = velto.processor->getTailSamples();
        const size_t restarts = velto.handler.restarts.size();
        const int latencyRestarts = velto.handler.latencyRestarts();
        core.selectProgram (program, false);
        velto.betweenHostCalls();
        // The tail is read after the flush, so a latency restart should appear exactly when it
        // differs from the tail read before the selection.
        const bool newTail = velto.processor->getTailSamples() != tail;
        EXPECT_LE (velto.handler.restarts.size(), restarts + 1) << "program " << program;
        EXPECT_EQ (velto.handler.latencyRestarts() - latencyRestarts, newTail ? 1 : 0) << "program " << program;
        (newTail ? newTails : sameTails) += 1;
    }
    // Both counts must be positive, so the bank has to exercise a tail change and a kept tail.
    EXPECT_GT (newTails, 0);
    EXPECT_GT (sameTails, 0) << "programs with the same responses, or one as long, leave the tail";
    EXPECT_TRUE (velto.handler.insideCalls.empty());
}

TEST_F (VeltoVST3Host, AResponseLoadAsksOneRestartAfterTheCallAndTheSameResponseNone)
{
    Velto velto;
    const Variant longer = response (9000);
    // The load asks nothing while inside the host call; the single restart, with only the latency
    // flag, appears after the flush.
    velto.hostCall ([&] { velto.core().setMetadataWithUndo ("IRPath1", longer); });
    EXPECT_TRUE (velto.handler.insideCalls.empty());
    velto.betweenHostCalls();
    ASSERT_EQ (velto.handler.restarts, std::vector<int32> { kLatencyChanged });

    // Loading the same file again must leave the restart count at one.
    velto.hostCall ([&] { velto.core().setMetadataWithUndo ("IRPath1", longer); });
    velto.betweenHostCalls();
    EXPECT_EQ (velto.handler.restarts.size(), 1u);
}

TEST_F (VeltoVST3Host, ARateChangeAndTheHostsSetUpCallsAskNoRestart)
{
    Velto velto;
    const uint32 before = velto.processor->getTailSamples();
    // Doubling the rate is expected to make the tail more than 1.5 times longer, yet no restart is
    // asked, inside or outside the host calls.
    velto.setUp (2.0 * rate);
    velto.betweenHostCalls();
    EXPECT_GT (velto.processor->getTailSamples(), 3 * before / 2);
    EXPECT_TRUE (velto.handler.insideCalls.empty());
    EXPECT_TRUE (velto.handler.restarts.empty());
}

TEST_F (VeltoVST3Host, ARestoredStateIsToldOnceAfterTheRestore)
{
    Velto source;
    source.core().setMetadataWithUndo ("IRPath0", response (12000));
    AudioApplicationCore::ByteBlock state (0);
    source.core().getState (state, false);
    std::string stream = "0";   // not bypassed
    // ByteBlock's capacity is taken as the byte count of the state that getState wrote.
    stream.append (reinterpret_cast<const char*> (state.data), size_t (state.capacity));

    Velto velto;
    // The stream borrows the string's buffer, which outlives it within this test.
    MemoryStream bytes (const_cast<char*> (stream.data()), TSize (stream.size()));
    velto.hostCall ([&] { velto.processor->setState (&bytes); });
    EXPECT_TRUE (velto.handler.insideCalls.empty());
    // The processor's read moved the stream to its end, so it is rewound for the controller.
    bytes.seek (0, IBStream::kIBSeekSet, nullptr);
    // Not wrapped as a host call, so the single latency restart is expected by the time this
    // returns, without betweenHostCalls.
    velto.controller->setComponentState (&bytes);
    EXPECT_EQ (velto.handler.latencyRestarts(), 1);
    EXPECT_EQ (velto.processor->getTailSamples(), source.processor->getTailSamples());
}

TEST_F (VeltoVST3Host, FlaggedSilenceIsNeverClearedWhileTheOutputRingsAbove96dB)
{
    // The same burst through two instances, one told its silent input is silent; Room Level is
    // raised by automation in the first silent block.
    Velto flagged, reference;
    // Both instances get identical input, so their outputs differ only by the flagged silence.
    const std::vector<float> noise = makeNoise (frames, 9u);
    const std::vector<float> zeros (frames, 0.0f);
    float peak = 0.0f;
    bool cleared = false;
    for (int block = 0; block < 4; ++block)
    {
        flagged.process (noise.data(), 0, cleared);
        // The peak comes from the reference only, which is never told its input is silent.
        peak = std::max (peak, reference.process (noise.data(), 0, cleared));
    }
    // Queued before the first silent block, so the level rises at the start of the ring-out.
    flagged.changes.add (roomLevel, 0, 1.0);
    reference.changes.add (roomLevel, 0, 1.0);

    // Until a few blocks after the first one cleared.
    std::vector<float> ringing;
    std::vector<bool> skipped;
    int firstCleared = -1;
    // At most int(4 * 44100) / 512 = 344 silent blocks, and no more than 8 after the first cleared
    // one.
    for (int block = 0; block < int (4.0 * rate) / frames && (firstCleared < 0 || block < firstCleared + 8); ++block)
    {
        // The reference gets zeros with no silence flags, so its output is the true ring-out of
        // the same signal.
        const float heard = reference.process (zeros.data(), 0, cleared);
        peak = std::max (peak, heard);
        ringing.push_back (heard);
        flagged.process (zeros.data(), 3, cleared);
        skipped.push_back (cleared);
        if (cleared && firstCleared < 0)
            firstCleared = block;
    }
    ASSERT_GE (firstCleared, 0) << "flagged silence is skipped once the output has rung out";
    // 96 dB below the peak: a peak of 1.0 gives a floor of about 0.0000158.
    const float floor = peak * std::pow (10.0f, -96.0f / 20.0f);
    for (size_t block = 0; block < ringing.size(); ++block)
    {
        // Only blocks the flagged instance cleared are checked against the floor.
        if (! skipped[block])
            continue;
        EXPECT_LE (ringing[block], floor) << "block " << block << " cleared at " << 20.0f * std::log10 (ringing[block] / peak) << " dB";
    }
}
