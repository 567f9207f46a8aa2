/*
 * Answers the core's questions about the host and carries its edits, latency and tail changes and
 * dirty marks to the edit controller. Transport answers come from the processor's current process
 * context and are refused until a sample rate above zero is known. Each outgoing call looks the
 * controller up through getController, which follows it only while the instance registry holds it,
 * and does nothing when it is gone. The handler registers itself on construction and unlinks the
 * controller before leaving the registry.
 */
#include "adapters/vst3/VST3PlugInWrapperHostHandler.h"

#include "adapters/vst3/VST3InstanceRegistry.h"
#include "adapters/vst3/VST3PlugInWrapperController.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// 24 fps gives 0, 25 gives 1, 29 gives 2, 30 gives 3, or 5 with the drop-rate flag; another rate,
// or a context without valid SMPTE, gives 99.
int frameRateCode (const ProcessContext& context)
{
    if ((context.state & ProcessContext::kSmpteValid) == 0)
        return 99;
    switch (context.frameRate.framesPerSecond)
    {
        case 24: return 0;
        case 25: return 1;
        case 29: return 2;
        case 30: return (context.frameRate.flags & FrameRate::kDropRate) != 0 ? 5 : 3;
        default: return 99;
    }
}
}

namespace VST3PlugInWrapper
{
Processor::HostHandler::HostHandler (Processor& owner) : processor (owner)
{
    VST3InstanceRegistry::add (VST3InstanceRegistry::hostHandlerKind, this);
}

Processor::HostHandler::~HostHandler()
{
    // The controller is told first, so it drops its pointer to this handler before the handler
    // leaves the registry.
    unlinkController();
    VST3InstanceRegistry::remove (VST3InstanceRegistry::hostHandlerKind, this);
}

bool Processor::HostHandler::getTimeInfo (TimeInfo& info)
{
    const ProcessContext& context = processor.getProcessContext();
    // The negated test refuses a NaN rate as well as zero or a negative one.
    if (! (context.sampleRate > 0.0))
        return false;
    const uint32 state = context.state;
    info.samplePosition = context.projectTimeSamples;
    // System time is in nanoseconds: 2500000000 gives 2.5 seconds. Each field not marked valid
    // reads 0, and a missing time signature reads 4/4.
    info.systemTimeSeconds = (state & ProcessContext::kSystemTimeValid) != 0 ? static_cast<double> (context.systemTime) / 1e9 : 0.0;
    info.reserved = 0;
    info.quarterNotePosition = (state & ProcessContext::kProjectTimeMusicValid) != 0 ? context.projectTimeMusic : 0.0;
    info.barStartPosition = (state & ProcessContext::kBarPositionValid) != 0 ? context.barPositionMusic : 0.0;
    info.frameRateCode = frameRateCode (context);
    info.playing = (state & ProcessContext::kPlaying) != 0;
    info.recording = (state & ProcessContext::kRecording) != 0;
    // loopStart and loopEnd need kCycleValid; looping follows kCycleActive alone.
    const bool cycle = (state & ProcessContext::kCycleValid) != 0;
    info.loopStart = cycle ? context.cycleStartMusic : 0.0;
    info.loopEnd = cycle ? context.cycleEndMusic : 0.0;
    info.looping = (state & ProcessContext::kCycleActive) != 0;
    info.tempo = (state & ProcessContext::kTempoValid) != 0 ? context.tempo : 0.0;
    const bool signature = (state & ProcessContext::kTimeSigValid) != 0;
    info.timeSignatureNumerator = signature ? context.timeSigNumerator : 4;
    info.timeSignatureDenominator = signature ? context.timeSigDenominator : 4;
    return true;
}

bool Processor::HostHandler::getTempoAndTimeSignature (TempoInfo& info)
{
    const ProcessContext& context = processor.getProcessContext();
    if (! (context.sampleRate > 0.0))
        return false;
    info.tempo = (context.state & ProcessContext::kTempoValid) != 0 ? context.tempo : 0.0;
    const bool signature = (context.state & ProcessContext::kTimeSigValid) != 0;
    info.timeSignatureNumerator = signature ? context.timeSigNumerator : 4;
    info.timeSignatureDenominator = signature ? context.timeSigDenominator : 4;
    return true;
}

void Processor::HostHandler::beginEdit (int index)
{
    if (Controller* target = getController())
        target->beginEdit (static_cast<ParamID> (index));
}

void Processor::HostHandler::performEdit (int index, float value)
{
    if (Controller* target = getController())
    {
        // The controller's value is set first, through setValue so any restart it asks for waits,
        // then the host is told of the edit.
        target->setValue (static_cast<ParamID> (index), value);
        target->performEdit (static_cast<ParamID> (index), value);
    }
}

void Processor::HostHandler::endEdit (int index)
{
    if (Controller* target = getController())
        target->endEdit (static_cast<ParamID> (index));
}

void Processor::HostHandler::latencyChanged (int)
{
    askToReadLatencyAndTail();
}

void Processor::HostHandler::tailChanged (int)
{
    askToReadLatencyAndTail();
}

void Processor::HostHandler::askToReadLatencyAndTail()
{
    // Straight to the controller: a component initialised again has no peer to send through.
    // Changed while the host sets the processor up, both are read again when it activates it.
    Controller* target = getController();
    if (target != nullptr && ! processor.isSettingUp())
        target->askRestart (kLatencyChanged);
}

void Processor::HostHandler::markDirty()
{
    Controller* target = getController();
    if (target == nullptr)
        return;
    // Besides the dirty flag, the reserved parameter is edited so the host sees a change.
    target->setDirty (true);
    const double current = target->getParamNormalized (reservedParameterId);
    float value = 0.0f;
    // The generator's low 31 bits scaled by 2^-31 give a value from 0 below 1 (2^30 gives 0.5),
    // drawn again while it equals the current value.
    do
        value = static_cast<float> (std::ldexp (static_cast<double> (generator() & 0x7FFFFFFF), -31));
    while (value == static_cast<float> (current));
    performEdit (static_cast<int> (reservedParameterId), value);
}

Result Processor::HostHandler::setAudioDeviceSettings (const AudioDeviceProperties&, const AudioDeviceProperties&,
                                                       const AudioDeviceSettings&)
{
    // Device settings are not offered: set and get both return operationNotSupported, and there is
    // no device provider.
    return operationNotSupported();
}

Result Processor::HostHandler::getAudioDeviceSettings (AudioDeviceProperties&, AudioDeviceProperties&, AudioDeviceSettings&)
{
    return operationNotSupported();
}

AudioDeviceProvider* Processor::HostHandler::getAudioDeviceProvider()
{
    return nullptr;
}

void Processor::HostHandler::setController (Controller* newController)
{
    // Switching to another controller first unlinks the old one so it forgets this handler; the
    // same one again keeps the link without telling it.
    if (controller != newController)
        unlinkController();
    controller = newController;
}

Controller* Processor::HostHandler::getController() const
{
    // A controller no longer in the registry is not returned, though the pointer stays until
    // unlinked or forgotten.
    if (controller == nullptr || ! VST3InstanceRegistry::contains (VST3InstanceRegistry::controllerKind, controller))
        return nullptr;
    return controller;
}

void Processor::HostHandler::unlinkController()
{
    if (Controller* linked = getController())
        linked->forgetProcessor (this);
    controller = nullptr;
}

void Processor::HostHandler::forgetController (const Controller* leaving)
{
    // Only the linked controller clears the link; another leaving changes nothing.
    if (controller == leaving)
        controller = nullptr;
}
}
