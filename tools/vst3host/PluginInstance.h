#pragma once

#include "ComponentHandler.h"
#include "ConnectionProxy.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>
#include <string>

/** One plug-in instance as a host holds it: the processor component and its controller, made by
    class ID from the factory, initialised with a host context, connected (through forwarding
    proxies, or directly), with the host's component handler installed and the controller given
    the component's state. */
class PluginInstance
{
public:
    enum class Link { proxies, direct };

    /** hostContext: what initialize receives (a host application that makes messages, or not). */
    PluginInstance (Steinberg::IPluginFactory* factory, const Steinberg::TUID processorClass,
                    Steinberg::FUnknown* hostContext, Link link = Link::proxies);
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    /** Empty on success, else what failed. */
    std::string create();

    /** Disconnects, terminates and releases both sides, the controller first or last. */
    void destroy (bool controllerFirst = false);

    /** Terminate and initialize both sides, then connect and synchronise again; empty on success. */
    std::string reinitialize();

    /** Terminate and initialize the component alone, as the format's validator does between its
        tests: the controller stays as it is and nothing connects again. Empty on success. */
    std::string reinitializeComponent();

    /** Whether the two sides are connected: not after reinitializeComponent. */
    bool isConnected() const { return connected; }

    /** Component to controller, as a host does after create and after loading state. */
    Steinberg::tresult syncControllerState();

    /** Deactivates if needed, sets up processing, activates and starts processing. */
    Steinberg::tresult prepare (Steinberg::int32 sampleSize, double sampleRate, Steinberg::int32 maxFrames);
    void stop();

    /** The set-up calls, marked as such for the component handler. */
    Steinberg::tresult setActive (bool on);
    Steinberg::tresult setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                           Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    ComponentHandler handler;
    Steinberg::FUnknown* context;

    /** Messages forwarded processor to controller and back (proxies only). */
    int messagesToController() const { return toController ? toController->forwarded() : 0; }
    int messagesToProcessor() const { return toProcessor ? toProcessor->forwarded() : 0; }

    Steinberg::int32 sampleSize() const { return setupSampleSize; }
    Steinberg::int32 maxFrames() const { return setupMaxFrames; }

    /** Connection results of the last connect, processor side and controller side. */
    Steinberg::tresult connectedProcessor = Steinberg::kResultFalse;
    Steinberg::tresult connectedController = Steinberg::kResultFalse;

private:
    Steinberg::IPluginFactory* factory;
    Steinberg::TUID processorClassId;
    Link link;
    bool controllerIsComponent = false;
    bool connected = false;
    bool active = false;
    bool processing = false;
    Steinberg::int32 setupSampleSize = Steinberg::Vst::kSample32;
    Steinberg::int32 setupMaxFrames = 1024;
    std::unique_ptr<ConnectionProxy> toController;
    std::unique_ptr<ConnectionProxy> toProcessor;

    void connect();
    void disconnect();
};
