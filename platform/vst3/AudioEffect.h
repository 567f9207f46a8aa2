#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vstcomponent.h"

namespace Steinberg {
namespace Vst {

/** The base of an audio processor component: the subset's Component with audio bus lists, the
    processing setup and IAudioProcessor's defaults.

    Until the host sets one up, processing is real time, 32-bit, 44100 Hz and 1024 frames. Every
    host call checks its arguments: null pointers and indices out of range give kInvalidArgument,
    a second initialize or peer gives kResultFalse, and nothing is thrown.
*/
class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements
{
public:
    AudioEffect();

    /** Adds a bus; null when no memory is left. */
    AudioBus* addAudioInput (const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput (const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
                              int32 flags = BusInfo::kDefaultActive);

    /** The bus at index; null past the end. */
    AudioBus* getAudioInput (int32 index) const;
    AudioBus* getAudioOutput (int32 index) const;

    /** A message made by the host context, or by this layer when there is none, so that a
        connection still completes. Hides ComponentBase's, which has no fallback. */
    IMessage* allocateMessage() const;

    tresult PLUGIN_API initialize (FUnknown* context) override;
    tresult PLUGIN_API disconnect (IConnectionPoint* other) override;

    tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                           SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arrangement) override;
    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing (ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing (TBool state) override;
    tresult PLUGIN_API process (ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override { return kNoTail; }

    uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

    OBJ_METHODS (AudioEffect, Component)
    DEFINE_INTERFACES
        DEF_INTERFACE (IAudioProcessor)
        DEF_INTERFACE (IProcessContextRequirements)
    END_DEFINE_INTERFACES (Component)
    REFCOUNT_METHODS (Component)

protected:
    ProcessSetup processSetup;

private:
    static AudioBus* addAudioBus (BusList& list, const TChar* name, SpeakerArrangement arrangement,
                                  BusType busType, int32 flags);
    static AudioBus* audioBusAt (const BusList& list, int32 index);
};

} // namespace Vst
} // namespace Steinberg
