/*
 * Builds and tears down one VST3 plug-in instance. create() gets the component from the factory,
 * queries its audio processor and initializes it, then either makes and initializes the controller
 * class the component names or uses the component itself as controller. connect() links the two
 * connection points, directly or through two ConnectionProxy objects; the handler is then
 * installed and the controller gets the component's saved state. prepare() and stop() keep the
 * active and processing flags, so stop() only undoes what prepare() turned on. reinitialize,
 * reinitializeComponent and destroy undo these steps in order: stop, disconnect, clear the
 * handler, terminate, release.
 */
#include "PluginInstance.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

PluginInstance::PluginInstance (IPluginFactory* pluginFactory, const TUID processorClass, FUnknown* hostContext, Link how)
    : context (hostContext), factory (pluginFactory), link (how)
{
    // TUID is an array, so it is copied byte for byte; create and reinitialize use this copy, not
    // the caller's buffer.
    std::memcpy (processorClassId, processorClass, sizeof (TUID));
}

PluginInstance::~PluginInstance()
{
    // controllerFirst defaults to false here, so the component is released before the controller.
    destroy();
}

std::string PluginInstance::create()
{
    // The reference written to component belongs to this instance; any early return leaves it for
    // destroy, which checks each pointer for null.
    if (factory->createInstance (processorClassId, IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk
        || component == nullptr)
        return "the factory made no component of the processor class";
    // processor holds its own reference from queryInterface and is released separately from
    // component in destroy.
    if (component->queryInterface (IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
        return "the component has no IAudioProcessor";
    // The guard's scope is the whole if statement, so the handler sees initialize as a set-up call
    // while it runs.
    if (ComponentHandler::SetUpCall settingUp (handler, "initialize"); component->initialize (context) != kResultOk)
        return "the component's initialize failed";

    TUID controllerClass;
    // A class ID from the component means a separate controller; otherwise the component must
    // itself be an IEditController.
    if (component->getControllerClassId (controllerClass) == kResultOk)
    {
        if (factory->createInstance (controllerClass, IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr)
            return "the factory made no controller of the class the component names";
        if (controller->initialize (context) != kResultOk)
            return "the controller's initialize failed";
    }
    else if (component->queryInterface (IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk)
        controllerIsComponent = true;
    else
        return "the component names no controller class and is no controller itself";

    // Connect before installing the handler and passing state; connect does nothing for a
    // single-component plug-in.
    connect();
    controller->setComponentHandler (&handler);
    // The result is ignored: create succeeds even if the state transfer fails.
    syncControllerState();
    return {};
}

void PluginInstance::connect()
{
    FUnknownPtr<IConnectionPoint> processorPoint (component);
    FUnknownPtr<IConnectionPoint> controllerPoint (controller);
    // Skipped for a single component or when either side lacks IConnectionPoint; connected then
    // stays false and both result fields keep their earlier values.
    if (controllerIsComponent || !processorPoint || !controllerPoint)
        return;
    // connected is set before the connect calls; their results are stored separately in
    // connectedProcessor and connectedController.
    connected = true;
    if (link == Link::direct)
    {
        connectedProcessor = processorPoint->connect (controllerPoint);
        connectedController = controllerPoint->connect (processorPoint);
        return;
    }
    // toController wraps the processor's point and is connected to the controller; toProcessor
    // wraps the controller's point. Their forwarded counts feed messagesToController and
    // messagesToProcessor; a later connect replaces both proxies.
    toController = std::make_unique<ConnectionProxy> (processorPoint);
    toProcessor = std::make_unique<ConnectionProxy> (controllerPoint);
    connectedProcessor = toController->connect (controllerPoint);
    connectedController = toProcessor->connect (processorPoint);
}

void PluginInstance::disconnect()
{
    FUnknownPtr<IConnectionPoint> processorPoint (component);
    FUnknownPtr<IConnectionPoint> controllerPoint (controller);
    // The same conditions as connect, so only a pair connect could link is unlinked.
    if (controllerIsComponent || !processorPoint || !controllerPoint)
        return;
    connected = false;
    if (link == Link::direct)
    {
        processorPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (processorPoint);
        return;
    }
    // The proxies are kept after disconnecting; destroy resets them.
    if (toController)
        toController->disconnect (controllerPoint);
    if (toProcessor)
        toProcessor->disconnect (processorPoint);
}

tresult PluginInstance::syncControllerState()
{
    // A single component already holds its own state, so there is nothing to transfer.
    if (controllerIsComponent)
        return kResultOk;
    MemoryStream stream;
    const tresult saved = component->getState (&stream);
    if (saved != kResultOk)
        return saved;
    // getState leaves the stream at its end; without the rewind the controller would read nothing.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    return controller->setComponentState (&stream);
}

tresult PluginInstance::prepare (int32 sampleSize, double sampleRate, int32 frames)
{
    // setupProcessing must be called while the component is inactive, so any running processing is
    // stopped first.
    stop();
    // Fields in order: process mode, symbolic sample size, maximum block size, sample rate.
    ProcessSetup setup { kRealtime, sampleSize, frames, sampleRate };
    tresult result = kResultOk;
    {
        const ComponentHandler::SetUpCall settingUp (handler, "setupProcessing");
        result = processor->setupProcessing (setup);
    }
    if (result != kResultOk)
        return result;
    // Stored only after a successful setup; the sampleSize and maxFrames accessors return these.
    setupSampleSize = sampleSize;
    setupMaxFrames = frames;
    const tresult activated = setActive (true);
    if (activated != kResultOk)
        return activated;
    // active is set only after activation succeeds, so stop deactivates only what was activated.
    active = true;
    const tresult started = processor->setProcessing (true);
    // processing is marked even if setProcessing fails, so stop will still call
    // setProcessing(false).
    processing = true;
    // kNotImplemented counts as success; any other failure is passed on.
    return started == kNotImplemented ? kResultOk : started;
}

tresult PluginInstance::setActive (bool on)
{
    const ComponentHandler::SetUpCall settingUp (handler, "setActive");
    return component->setActive (on);
}

tresult PluginInstance::setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
{
    const ComponentHandler::SetUpCall settingUp (handler, "setBusArrangements");
    return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
}

void PluginInstance::stop()
{
    // Processing stops before deactivation; both flags are then cleared, so a second stop makes no
    // calls.
    if (processing)
        processor->setProcessing (false);
    if (active)
        setActive (false);
    processing = false;
    active = false;
}

std::string PluginInstance::reinitialize()
{
    stop();
    disconnect();
    // The handler is removed before the controller terminates and installed again after it
    // initializes.
    controller->setComponentHandler (nullptr);
    // For a single component, the component's terminate below covers the controller.
    if (!controllerIsComponent && controller->terminate() != kResultOk)
        return "the controller's terminate failed";
    if (component->terminate() != kResultOk)
        return "the component's terminate failed";
    if (ComponentHandler::SetUpCall settingUp (handler, "initialize"); component->initialize (context) != kResultOk)
        return "the component's second initialize failed";
    if (!controllerIsComponent && controller->initialize (context) != kResultOk)
        return "the controller's second initialize failed";
    // Makes new proxies in proxy mode, resetting the forwarded counts.
    connect();
    controller->setComponentHandler (&handler);
    syncControllerState();
    return {};
}

std::string PluginInstance::reinitializeComponent()
{
    stop();
    if (component->terminate() != kResultOk)
        return "the component's terminate failed";
    // The component's terminate let its peer go; the host's end of the link is gone with it.
    connected = controllerIsComponent;
    // The controller, proxies and connection results are left as they were.
    if (ComponentHandler::SetUpCall settingUp (handler, "initialize"); component->initialize (context) != kResultOk)
        return "the component's initialize after its terminate failed";
    return {};
}

void PluginInstance::destroy (bool controllerFirst)
{
    // Nothing made, or already destroyed: the destructor's call after an explicit destroy does
    // nothing.
    if (component == nullptr && controller == nullptr)
        return;
    // stop calls processor, so it needs one.
    if (component != nullptr && processor != nullptr)
        stop();
    if (component != nullptr && controller != nullptr)
    {
        disconnect();
        controller->setComponentHandler (nullptr);
    }
    // A single component skips terminate here, because the component is terminated below, but its
    // queried reference is still released.
    auto releaseController = [this] {
        if (controller == nullptr)
            return;
        if (!controllerIsComponent)
            controller->terminate();
        controller->release();
        controller = nullptr;
    };
    // With controllerFirst the controller goes now; otherwise the call below does it, and the
    // lambda's null check makes a second call do nothing.
    if (controllerFirst)
        releaseController();
    if (processor != nullptr)
        processor->release();
    processor = nullptr;
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    component = nullptr;
    releaseController();
    // The proxies go last, after both sides they wrapped are released.
    toController.reset();
    toProcessor.reset();
}
