#pragma once

#include "adapters/vst2/Vst2Extensions.h"
#include "adapters/vst2/Vst2PlugFrame.h"
#include "platform/vst3/VST3HostObject.h"
#include "platform/vst3/VST3ParameterChanges.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/fst/aeffectx.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <memory>
#include <vector>

/** One VST2 effect made of the processor and controller classes of a VST3 factory: the AEffect
    a VST2 host drives, translated call by call into the VST3 interfaces.

    Parameter values from the host are stored per index in atomics, because setParameter comes
    on any thread: the audio thread takes them as the next block's input queue, and the main
    thread hands them to the controller at its next dispatcher or idle call. Edits made in the
    editor go to the host as automation and into the next block's queue, since a VST2 host does
    not send an automated value back.
*/
class Vst2Wrapper : private VST3HostObject<Steinberg::Vst::IComponentHandler>
{
public:
    /** Called once when the effect closes (the entry balances its module initialisation). */
    using CloseHook = void (*)();

    /** Makes the processor by class ID with its controller, initialises and connects both, and
        returns the effect; null when any step fails or the host callback is null (onClose then
        is not called). VST2 index k is the k-th controller parameter that is neither hidden,
        nor the bypass, nor leftOut; the bypass parameter follows them. */
    static AEffect* create (Steinberg::IPluginFactory* factory, const Steinberg::TUID processorClass,
                            Steinberg::int32 uniqueId, audioMasterCallback host, CloseHook onClose,
                            Steinberg::Vst::ParamID leftOut = Steinberg::Vst::kNoParamId);

    ~Vst2Wrapper() override;

private:
    struct Parameter
    {
        Steinberg::Vst::ParamID id;
        Steinberg::int32 controllerIndex;
        std::atomic<float> value;
        std::atomic<bool> pendingForAudio;
        std::atomic<bool> pendingForController;
    };

    AEffect effect {};
    audioMasterCallback host = nullptr;
    CloseHook onClose = nullptr;
    // The SDK's host application is owned, not counted (its release does nothing).
    std::unique_ptr<Steinberg::Vst::HostApplication> hostContext;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    Vst2PlugFrame frame;
    ERect editorRect {};
    char effectName[64] {};
    char vendorName[64] {};
    Steinberg::int32 vendorVersion = 0;

    std::unique_ptr<Parameter[]> parameters;
    int parameterCount = 0;
    std::unique_ptr<VST3ParameterChanges> inputChanges;
    std::unique_ptr<VST3ParameterChanges> outputChanges;
    std::vector<char> chunk;

    bool active = false;
    bool editorOpen = false;
    bool separateController = false;
    Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 1024, 44100.0 };

    Vst2Wrapper (audioMasterCallback host, CloseHook onClose);
    bool build (Steinberg::IPluginFactory* factory, const Steinberg::TUID processorClass, Steinberg::int32 uniqueId,
                Steinberg::Vst::ParamID leftOut);
    void mapParameters (Steinberg::Vst::ParamID leftOut);
    void shutDown();

    int indexOf (Steinberg::Vst::ParamID id) const;
    void flushToController();
    void refreshFromController();
    bool setArrangement (int inputChannels, int outputChannels);
    void setActive (bool on);
    template <typename Sample>
    void process (Sample** inputs, Sample** outputs, int frames);

    VstIntPtr dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr parameterText (int opcode, int index, char* text);
    /** A typed text, or one the host was shown, as the parameter's new value: 1 when read. */
    VstIntPtr parameterFromText (int index, const char* text);
    /** The full name as label, the short title (or the name cut) as short label, and the
        step flags the controller's step count allows. */
    VstIntPtr parameterProperties (int index, Vst2Extensions::ParameterProperties* properties);
    VstIntPtr getChunk (void** data);
    VstIntPtr setChunk (const void* data, VstIntPtr size);
    VstIntPtr editorRectangle (ERect** rect);
    VstIntPtr openEditor (void* window);
    void closeEditor();
    /** A key the host hands on to the open editor; 1 when the editor used it. */
    VstIntPtr editorKey (bool down, int character, VstIntPtr virtualKey, float modifiers);

    static Vst2Wrapper* from (AEffect* effect);
    /** Begin or end of an edit, for the host's index of id. */
    Steinberg::tresult tellHost (int opcode, Steinberg::Vst::ParamID id);

    // IComponentHandler: the controller's edits.
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;
};
