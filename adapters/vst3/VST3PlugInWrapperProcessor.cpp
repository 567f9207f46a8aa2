/*
 * Adapts an AudioApplication to the VST3 processor component: host calls for buses, arrangements,
 * setup and activation become calls on the application's core. process turns each block into
 * parameter changes, then a silence skip, a bypass copy or a core render. SetUpCall guards count
 * the set-up calls under way, and the last one to end records the latency and tail as told. The
 * state stream is one bypass byte followed by the core's own bytes.
 */
#include "adapters/vst3/VST3PlugInWrapperProcessor.h"

#include "adapters/vst3/VST3InstanceRegistry.h"
#include "adapters/vst3/VST3PlugInWrapperHostHandler.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "editors/framework/GUIEditorMaster.h"
#include "platform/vst3/VST3ProcessData.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
const TChar* busName (bool input, int channels)
{
    if (input)
        return channels == 2 ? STR16 ("Stereo In") : STR16 ("Mono In");
    return channels == 2 ? STR16 ("Stereo Out") : STR16 ("Mono Out");
}

uint64 channelMask (int32 channels)
{
    return channels >= 64 ? ~uint64 { 0 } : (uint64 { 1 } << channels) - 1;
}

void clearChannel (void* channel, size_t bytes)
{
    std::memset (channel, 0, bytes);
}

/** Pointers the host passed for a bus: null when it claims channels without giving them. */
void** busChannels (const AudioBusBuffers& bus, int32 sampleSize)
{
    void** channels = VST3ProcessData::channels (bus, sampleSize);
    if (channels == nullptr)
        return nullptr;
    for (int32 c = 0; c < bus.numChannels; ++c)
        if (channels[c] == nullptr)
            return nullptr;
    return channels;
}
}

namespace VST3PlugInWrapper
{
/** One host call that sets the processor up, for as long as it runs. */
class Processor::SetUpCall
{
public:
    explicit SetUpCall (Processor& settingUp) : processor (settingUp) { ++processor.setUpCalls; }
    ~SetUpCall()
    {
        // The host reads both again when it activates the processor.
        if (--processor.setUpCalls == 0)
            processor.latencyAndTailTold();
    }
    SetUpCall (const SetUpCall&) = delete;
    SetUpCall& operator= (const SetUpCall&) = delete;

private:
    Processor& processor;
};

// The told values start from what the core reports at construction, so latencyOrTailUntold stays
// false until the core changes them.
Processor::Processor (std::unique_ptr<AudioApplication> ownedApplication, int32_t productCode)
    : application (std::move (ownedApplication)),
      hostHandler (std::make_unique<HostHandler> (*this)),
      toldLatency (application->getCore()->getLatency()),
      toldTail (application->getCore()->getTailLength()),
      toldInputs (application->getCore()->getDescriptor().getInputCount()),
      toldOutputs (application->getCore()->getDescriptor().getOutputCount())
{
    setControllerClass (controllerClassId (productCode));
    // From here on the core reaches the host through the handler, and the destructor takes that
    // pointer back before the handler goes.
    core().setHostHandler (hostHandler.get());
    core().setHostDriven (true);
    if (GUIEditorMaster* editor = application->getEditor())
        VST3InstanceRegistry::add (VST3InstanceRegistry::editorKind, editor);
}

Processor::~Processor()
{
    // An editor view may still show the master: it is closed now, and the view, which only
    // follows a recorded master, leaves it alone from here on.
    if (GUIEditorMaster* editor = application->getEditor())
    {
        VST3InstanceRegistry::remove (VST3InstanceRegistry::editorKind, editor);
        editor->close();
    }
    hostHandler->unlinkController();
    core().setHostHandler (nullptr);
    // The application is destroyed here, before the hostHandler member. hostHandler is declared
    // later, so it would otherwise be destroyed first.
    application.reset();
}

// Only 1 or 2 channels are accepted on each side, and any other count returns false.
bool Processor::createBuses (int inputs, int outputs)
{
    removeAudioBusses();
    if (inputs != 1 && inputs != 2)
        return false;
    if (addAudioInput (busName (true, inputs), inputs == 2 ? SpeakerArr::kStereo : SpeakerArr::kMono) == nullptr)
        return false;
    if (outputs != 1 && outputs != 2)
        return false;
    return addAudioOutput (busName (false, outputs), outputs == 2 ? SpeakerArr::kStereo : SpeakerArr::kMono) != nullptr;
}

// initialize compares the descriptor against these values to decide whether the core must be told
// again.
void Processor::tellChannelCounts (int inputs, int outputs)
{
    toldInputs = inputs;
    toldOutputs = outputs;
    core().setChannelCounts (inputs, outputs);
}

tresult PLUGIN_API Processor::initialize (FUnknown* context)
{
    // The guard spans the whole call, so latency and tail are recorded on every exit, the early
    // ones included.
    const SetUpCall settingUp (*this);
    const tresult result = AudioEffect::initialize (context);
    if (result != kResultOk)
        return result;
    const int inputs = core().getDescriptor().getInputCount();
    const int outputs = core().getDescriptor().getOutputCount();
    if (! createBuses (inputs, outputs))
        return kResultFalse;
    // After a terminate the buses are back to the descriptor's layout: the core must follow.
    if (inputs != toldInputs || outputs != toldOutputs)
        tellChannelCounts (inputs, outputs);
    return kResultOk;
}

tresult PLUGIN_API Processor::terminate()
{
    // The controller stays linked: a host may initialise the component again without connecting
    // it again (the format's validator does), and the controller must still follow its states.
    // The link goes when either side is destroyed, disconnected or connected elsewhere.
    removeAudioBusses();
    AudioEffect::terminate();
    return kResultOk;
}

tresult PLUGIN_API Processor::connect (IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;
    const tresult result = AudioEffect::connect (other);
    if (result != kResultOk)
        return result;
    // The message carries the raw addresses of the application and of the host handler as 64-bit
    // integers. If no message can be allocated, nothing is sent and connect still succeeds.
    if (IMessage* message = allocateMessage())
    {
        message->setMessageID ("AudioProcessorConnected");
        if (IAttributeList* attributes = message->getAttributes())
        {
            attributes->setInt ("AudioApplicationAddress", static_cast<int64> (reinterpret_cast<intptr_t> (application.get())));
            attributes->setInt ("HostHandlerAddress", static_cast<int64> (reinterpret_cast<intptr_t> (hostHandler.get())));
        }
        sendMessage (message);
        // sendMessage does not take over the caller's reference, so it is released here.
        message->release();
    }
    return kResultOk;
}

tresult PLUGIN_API Processor::disconnect (IConnectionPoint* other)
{
    // A stranger's disconnect is refused and must not cut the real controller loose.
    const tresult result = AudioEffect::disconnect (other);
    if (result == kResultOk)
        hostHandler->unlinkController();
    return result;
}

tresult PLUGIN_API Processor::setActive (TBool state)
{
    const SetUpCall settingUp (*this);
    if (state)
    {
        // Activation also restarts the silence and bypass tracking, so skipping and the reset
        // after a bypass begin again on a fresh core.
        core().activate();
        // Hosts expect an activated processor to start from silence, whatever it played before.
        core().reset();
        wasBypassed = false;
        silentSamples = 0;
        ringingFor = 0;
    }
    else
        core().deactivate();
    return kResultOk;
}

tresult PLUGIN_API Processor::setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                  int32 numOuts)
{
    // Exactly one input bus and one output bus are supported, and any other count is refused
    // before anything changes.
    if (numIns != 1 || numOuts != 1)
        return kResultFalse;
    if (inputs == nullptr || outputs == nullptr)
        return kInvalidArgument;
    const SetUpCall settingUp (*this);
    AudioBus* inputBus = getAudioInput (0);
    if (inputBus == nullptr || ! inputBus->isA ("Vst::AudioBus"))
        return kResultFalse;
    const SpeakerArrangement in = inputs[0];
    const SpeakerArrangement out = outputs[0];
    // The speaker count is the number of set bits in the arrangement: kMono gives 1 and kStereo
    // gives 2.
    const int i = std::popcount (static_cast<uint64> (in));
    const int o = std::popcount (static_cast<uint64> (out));
    if (i == 1 && o == 1)
    {
        // Mono on both sides uses the input arrangement for the output too. When the input bus
        // already has that arrangement, nothing is rebuilt or told.
        if (inputBus->getArrangement() == in)
            return kResultOk;
        removeAudioBusses();
        addAudioInput (STR16 ("Mono In"), in);
        addAudioOutput (STR16 ("Mono Out"), in);
        tellChannelCounts (1, 1);
        return kResultOk;
    }
    // Two speakers on each side keep each side's own arrangement as asked.
    if (i == 2 && o == 2)
    {
        removeAudioBusses();
        addAudioInput (STR16 ("Stereo In"), in);
        addAudioOutput (STR16 ("Stereo Out"), out);
        tellChannelCounts (2, 2);
        return kResultOk;
    }
    // Any other request, such as one speaker in and two out (i = 1, o = 2), is refused. Both sides
    // are then left at stereo or put back to it.
    if (inputBus->getArrangement() == SpeakerArr::kStereo)
        return kResultFalse;
    removeAudioBusses();
    addAudioInput (STR16 ("Stereo In"), SpeakerArr::kStereo);
    addAudioOutput (STR16 ("Stereo Out"), SpeakerArr::kStereo);
    tellChannelCounts (2, 2);
    return kResultFalse;
}

tresult PLUGIN_API Processor::canProcessSampleSize (int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API Processor::getLatencySamples()
{
    // A negative value from the core is reported as 0, here and for the tail below.
    return static_cast<uint32> (std::max (0, core().getLatency()));
}

uint32 PLUGIN_API Processor::getTailSamples()
{
    return static_cast<uint32> (std::max (0, core().getTailLength()));
}

bool Processor::latencyOrTailUntold() const
{
    return core().getLatency() != toldLatency || core().getTailLength() != toldTail;
}

void Processor::latencyAndTailTold()
{
    toldLatency = core().getLatency();
    toldTail = core().getTailLength();
}

tresult PLUGIN_API Processor::setupProcessing (ProcessSetup& setup)
{
    const SetUpCall settingUp (*this);
    // The core takes the rate and block size before the sample size is checked. A refused sample
    // size therefore still leaves them applied, while processSetup keeps its earlier
    // symbolicSampleSize.
    core().setSampleRate (static_cast<float> (setup.sampleRate));
    core().setBlockSize (setup.maxSamplesPerBlock);
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.processMode = setup.processMode;
    processSetup.sampleRate = setup.sampleRate;
    if (canProcessSampleSize (setup.symbolicSampleSize) != kResultOk)
        return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

void Processor::applyParameterChanges (IParameterChanges* changes)
{
    if (changes == nullptr)
        return;
    const int32 queues = changes->getParameterCount();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = changes->getParameterData (q);
        if (queue == nullptr)
            continue;
        const ParamID id = queue->getParameterId();
        ParamValue value = 0.0;
        // Only the last value of each queue in the block is used. The reserved parameter, empty
        // queues and NaN values are skipped.
        if (id == reservedParameterId || ! VST3ProcessData::lastValue (queue, value) || std::isnan (value))
            continue;
        value = std::clamp (value, 0.0, 1.0);
        // After clamping to 0..1, bypass turns on from 0.5 upward, so 0.5 bypasses and 0.49 does
        // not. Ids at or above the core's parameter count are ignored.
        if (id == bypassParameterId)
            bypass.store (value >= 0.5);
        else if (id < static_cast<uint32> (core().getParameterCount()))
            core().processParameterChange (static_cast<int> (id), static_cast<float> (value));
    }
}

bool Processor::inputsRungOut (const AudioBusBuffers& input, int32_t frames)
{
    // Two channels give the mask 0b11. Sixty-four or more give all bits, because shifting a 64-bit
    // one by 64 is undefined. A bus with no channels never counts as silent.
    const uint64 mask = channelMask (input.numChannels);
    const bool allSilent = input.numChannels > 0 && (input.silenceFlags & mask) == mask;
    const int64_t tail = core().getTailLength();
    if (! allSilent)
    {
        silentSamples = 0;
        ringingFor = tail;
        return false;
    }
    // Silent blocks before this one cover silentSamples; what sounded last rings for the tail
    // reported then, or for a longer one reported since, as the chain may have taken up the
    // longer response on the way. A core that reports no tail is never skipped.
    ringingFor = std::max (ringingFor, tail);
    // The comparison uses the count from before this block. With a tail of 4800 and silent blocks
    // of 512 frames, blocks one to ten see 0 to 4608 and play, and the eleventh sees 5120 and is
    // skipped.
    const bool rungOut = ringingFor > 0 && silentSamples >= ringingFor;
    // The cap of 2^40 keeps endless silence from overflowing the count.
    silentSamples = std::min<int64_t> (silentSamples + frames, int64_t { 1 } << 40);
    return rungOut;
}

tresult PLUGIN_API Processor::process (ProcessData& data)
{
    if (VST3ProcessData::isMissing (&data))
        return kInvalidArgument;
    // The context is copied, or zeroed when the block brings none, so getProcessContext never
    // refers into the host's data.
    if (data.processContext != nullptr)
        processContext = *data.processContext;
    else
        processContext = ProcessContext {};

    // Parameter changes are applied before the audio checks, so a block without buses or samples
    // still delivers its automation.
    applyParameterChanges (data.inputParameterChanges);

    if (data.numSamples < 0)
        return kInvalidArgument;
    if (data.numInputs <= 0 || data.numOutputs <= 0)
        return kResultOk;
    if (data.inputs == nullptr || data.outputs == nullptr)
        return kInvalidArgument;
    const int32 sampleSize = data.symbolicSampleSize;
    if (sampleSize != kSample32 && sampleSize != kSample64)
        return kResultFalse;
    AudioBusBuffers& input = data.inputs[0];
    AudioBusBuffers& output = data.outputs[0];
    if (input.numChannels < 0 || output.numChannels < 0)
        return kInvalidArgument;
    void** in = busChannels (input, sampleSize);
    void** out = busChannels (output, sampleSize);
    // A bus that claims channels without giving every pointer is refused. A bus with zero channels
    // may have a null pointer array.
    if ((input.numChannels > 0 && in == nullptr) || (output.numChannels > 0 && out == nullptr))
        return kInvalidArgument;
    if (data.numSamples == 0)
        return kResultOk;

    // Bytes per channel: 512 frames take 4096 bytes at 64-bit and 2048 bytes at 32-bit.
    const size_t bytes = static_cast<size_t> (data.numSamples) * (sampleSize == kSample64 ? 8u : 4u);
    const int32 shared = std::min (input.numChannels, output.numChannels);

    if (inputsRungOut (input, data.numSamples))
    {
        // Skipped blocks flag every output channel as silent and zero it, except a channel whose
        // buffer is its own silent input.
        output.silenceFlags = channelMask (output.numChannels);
        for (int32 c = 0; c < output.numChannels; ++c)
            if (c >= shared || out[c] != in[c])
                clearChannel (out[c], bytes);
        return kResultOk;
    }

    output.silenceFlags = 0;
    // Bypass copies the input to the output channel by channel and zeroes outputs that have no
    // matching input. Channels processed in place are left as they are.
    const bool bypassed = bypass.load();
    if (bypassed)
    {
        wasBypassed = true;
        for (int32 c = 0; c < output.numChannels; ++c)
        {
            if (c >= shared)
                clearChannel (out[c], bytes);
            else if (out[c] != in[c])
                std::memcpy (out[c], in[c], bytes);
        }
        return kResultOk;
    }
    if (wasBypassed)
    {
        // What the chain held from before the bypass must not be played now.
        wasBypassed = false;
        core().reset();
    }

    // The host's buffers are passed on unchanged, reinterpreted for the negotiated sample size.
    if (sampleSize == kSample64)
        core().processDouble (reinterpret_cast<const double* const*> (in), reinterpret_cast<double* const*> (out),
                              input.numChannels, output.numChannels, data.numSamples);
    else
        core().process (reinterpret_cast<const float* const*> (in), reinterpret_cast<float* const*> (out),
                        input.numChannels, output.numChannels, data.numSamples);
    return kResultOk;
}

tresult PLUGIN_API Processor::getState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    // setState reads the same layout that is written here: one byte, '1' or '0', followed by the
    // core's bytes.
    char flag = bypass.load() ? '1' : '0';
    int32 written = 0;
    if (state->write (&flag, 1, &written) != kResultOk || written != 1)
        return kResultFalse;
    AudioApplicationCore::ByteBlock block (0);
    core().getState (block, false);
    // IBStream::write takes an int32 count, so a core state larger than that is refused.
    if (block.capacity > 0x7FFFFFFF)
        return kResultFalse;
    const int32 size = static_cast<int32> (block.capacity);
    written = 0;
    if (size > 0 && (state->write (block.data, size, &written) != kResultOk || written != size))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API Processor::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    char flag = 0;
    int32 read = 0;
    if (state->read (&flag, 1, &read) != kResultOk || read != 1)
        return kResultFalse;

    // Streams may deliver less than asked for: only a read of nothing ends the state.
    constexpr int32 chunk = 2048;
    // Each pass grows the buffer by one chunk and then shrinks it to what was read. For example,
    // 5000 bytes after the flag arrive as 2048, 2048 and 904, and a read of 0 ends the loop.
    std::vector<unsigned char> bytes;
    for (;;)
    {
        const size_t used = bytes.size();
        // The size is checked before growing, so the buffer never exceeds maximumStateSize plus
        // one chunk.
        if (static_cast<int64_t> (used) > maximumStateSize)
            return kResultFalse;
        bytes.resize (used + chunk);
        read = 0;
        if (state->read (bytes.data() + used, chunk, &read) != kResultOk || read < 0 || read > chunk)
            return kResultFalse;
        bytes.resize (used + static_cast<size_t> (read));
        if (read == 0)
            break;
    }
    if (static_cast<int64_t> (bytes.size()) > maximumStateSize)
        return kResultFalse;

    AudioApplicationCore::ByteBlock block (static_cast<int64_t> (bytes.size()));
    if (! bytes.empty())
    {
        if (block.data == nullptr)
            return kResultFalse;
        std::memcpy (block.data, bytes.data(), bytes.size());
    }
    if (! core().setState (block, false).success)
        return kResultFalse;
    // The bypass flag is applied only after the core accepts its state, so a refused state changes
    // neither.
    bypass.store (flag == '1');
    return kResultOk;
}
}
