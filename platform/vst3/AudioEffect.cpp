/*
 * Implements the audio-processor base on top of Component: two bus lists filled through
 * addAudioBus, index-checked lookups into them, and the IAudioProcessor calls a host makes.
 * setupProcessing copies the host's setup into processSetup once its block size, rate and sample
 * size pass the checks, so subclasses read it from there; until then the constructor's values
 * stand. Each host call checks its arguments and answers with a result code instead of throwing.
 */
#include "platform/vst3/AudioEffect.h"

#include "platform/vst3/VST3Messages.h"

#include <new>

namespace Steinberg {
namespace Vst {

// The values follow ProcessSetup's member order: process mode, sample size, maximum block size,
// sample rate.
AudioEffect::AudioEffect()
    : processSetup { kRealtime, kSample32, 1024, 44100.0 }
{
}

AudioBus* AudioEffect::addAudioInput (const TChar* name, SpeakerArrangement arrangement, BusType busType, int32 flags)
{
    return addAudioBus (audioInputs, name, arrangement, busType, flags);
}

AudioBus* AudioEffect::addAudioOutput (const TChar* name, SpeakerArrangement arrangement, BusType busType, int32 flags)
{
    return addAudioBus (audioOutputs, name, arrangement, busType, flags);
}

AudioBus* AudioEffect::addAudioBus (BusList& list, const TChar* name, SpeakerArrangement arrangement,
                                    BusType busType, int32 flags)
{
    try
    {
        // owned() adopts the new bus's initial reference, so the list's copy becomes its holder
        // and the returned raw pointer stays valid while the bus is in the list.
        IPtr<Bus> bus = owned (new AudioBus (name, busType, flags, arrangement));
        list.push_back (bus);
        return static_cast<AudioBus*> (bus.get());
    }
    catch (const std::bad_alloc&)
    {
        // Both a failing new and a failing push_back end here; in the second case the IPtr
        // releases the bus that was already made.
        return nullptr;
    }
}

AudioBus* AudioEffect::getAudioInput (int32 index) const
{
    return audioBusAt (audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput (int32 index) const
{
    return audioBusAt (audioOutputs, index);
}

AudioBus* AudioEffect::audioBusAt (const BusList& list, int32 index)
{
    // The negative check comes first so that the cast to size_t cannot wrap; index 2 on a list of
    // two gives null.
    if (index < 0 || static_cast<size_t> (index) >= list.size())
        return nullptr;
    // The cast relies on the list holding AudioBus objects, as addAudioBus makes them.
    return static_cast<AudioBus*> (list[static_cast<size_t> (index)].get());
}

IMessage* AudioEffect::allocateMessage() const
{
    return VST3Messages::allocate (hostContext);
}

tresult PLUGIN_API AudioEffect::initialize (FUnknown* context)
{
    if (context == nullptr)
        return kInvalidArgument;
    return Component::initialize (context);
}

tresult PLUGIN_API AudioEffect::disconnect (IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;
    return Component::disconnect (other);
}

tresult PLUGIN_API AudioEffect::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts)
{
    // A count of zero allows a null array; a negative count or a missing array for a positive
    // count is refused before any bus is touched.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    // Only an arrangement for every existing bus is taken; a different number of buses gives
    // kResultFalse and changes nothing.
    if (static_cast<size_t> (numIns) != audioInputs.size() || static_cast<size_t> (numOuts) != audioOutputs.size())
        return kResultFalse;
    // The size check above keeps every index in range, so audioBusAt never gives null in these
    // loops.
    for (int32 i = 0; i < numIns; ++i)
        audioBusAt (audioInputs, i)->setArrangement (inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        audioBusAt (audioOutputs, i)->setArrangement (outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arrangement)
{
    if (dir != kInput && dir != kOutput)
        return kInvalidArgument;
    AudioBus* bus = dir == kInput ? getAudioInput (index) : getAudioOutput (index);
    if (bus == nullptr)
        return kInvalidArgument;
    arrangement = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize (int32 symbolicSampleSize)
{
    // Only 32-bit float is offered, and setupProcessing refuses any setup this answer rejects.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing (ProcessSetup& setup)
{
    // The negated comparison also refuses a NaN rate, which fails every comparison.
    if (setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0.0))
        return kInvalidArgument;
    if (canProcessSampleSize (setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing (TBool)
{
    return kResultOk;
}

// Answers kNotImplemented until a subclass overrides it.
tresult PLUGIN_API AudioEffect::process (ProcessData&)
{
    return kNotImplemented;
}

} // namespace Vst
} // namespace Steinberg
