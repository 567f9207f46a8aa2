/*
 * Calls the plug-in out of order or with null arguments and compares each result with the one
 * expected: a repeated initialize, a second or foreign peer, null messages, streams, process data
 * and context. It then has the session build more instances. One gets a host context that offers
 * no interfaces, and its connection results and message counts must match an instance given the
 * full context. Another uses a direct connection, which must connect both ways. Each comparison is
 * one verdict whose name starts with "Calls: ".
 */
#include "ConnectionProxy.h"
#include "HostSession.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
/** A host context that offers nothing, not even messages. */
class BareContext : public FUnknown
{
public:
    virtual ~BareContext() = default;
    // Only FUnknown is answered, so every query for a host interface fails.
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, FUnknown)
        *obj = nullptr;
        return kNoInterface;
    }
    // The reference count is not kept: the object lives on the stack and must outlive every
    // instance that holds it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/** process() with a null reference, as a careless host passes it; the plug-in must answer 2. */
__attribute__ ((no_sanitize ("undefined"))) tresult processNothing (IAudioProcessor* processor)
{
    // Binding a null pointer to a reference is undefined behaviour. The attribute keeps the
    // undefined-behaviour sanitizer from stopping the host at this line.
    ProcessData* none = nullptr;
    return processor->process (*none);
}

void expect (CheckReport& report, const std::string& name, tresult expected, tresult got)
{
    // Expected and got are both shown as result text, so a mismatch names both codes.
    report.check ("Calls: " + name, got == expected, resultText (expected), resultText (got));
}
}

void runCallOrderChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    FUnknownPtr<IConnectionPoint> processorPoint (instance.component);
    FUnknownPtr<IConnectionPoint> controllerPoint (instance.controller);

    // The instance is already initialised, so these are second calls, which must be refused with
    // kResultFalse.
    expect (report, "a second initialize of the component", kResultFalse, instance.component->initialize (session.hostContext));
    expect (report, "a second initialize of the controller", kResultFalse, instance.controller->initialize (session.hostContext));
    // A component terminated and initialised again has no peer: a second one is then its first.
    if (processorPoint && controllerPoint && instance.isConnected())
    {
        // A proxy around the controller's own point is still a different object from the connected
        // peer, so connect and disconnect with it must both fail.
        ConnectionProxy stranger (controllerPoint);
        expect (report, "a second peer", kResultFalse, processorPoint->connect (&stranger));
        expect (report, "disconnect of a peer that is not the connected one", kResultFalse, processorPoint->disconnect (&stranger));
        expect (report, "a null peer", kInvalidArgument, processorPoint->connect (nullptr));
    }
    if (processorPoint && controllerPoint)
    {
        expect (report, "a null message to the processor", kInvalidArgument, processorPoint->notify (nullptr));
        expect (report, "a null message to the controller", kInvalidArgument, controllerPoint->notify (nullptr));
    }
    expect (report, "a null stream to the component's setState", kInvalidArgument, instance.component->setState (nullptr));
    expect (report, "a null stream to the component's getState", kInvalidArgument, instance.component->getState (nullptr));
    expect (report, "a null stream to the controller's setComponentState", kInvalidArgument,
            instance.controller->setComponentState (nullptr));
    expect (report, "null process data", kInvalidArgument, processNothing (instance.processor));

    IComponent* fresh = nullptr;
    // A newly created component, so that initialize(nullptr) is a first call and not a second one,
    // which would be answered with kResultFalse.
    if (session.module.factory()->createInstance (session.processorClass, IComponent::iid, reinterpret_cast<void**> (&fresh)) == kResultOk)
    {
        expect (report, "a null context to initialize", kInvalidArgument, fresh->initialize (nullptr));
        fresh->terminate();
        fresh->release();
    }

    // bare is declared before withoutHost, so it is destroyed after the instance that holds it.
    BareContext bare;
    std::unique_ptr<PluginInstance> withoutHost = session.createInstance ("a bare host context", PluginInstance::Link::proxies, &bare);
    std::unique_ptr<PluginInstance> withHost = session.createInstance ("a full host context");
    // If either instance could not be created, no verdict is printed.
    if (withoutHost && withHost)
        report.check ("Calls: messages without a host context", withoutHost->connectedProcessor == kResultOk
                          && withoutHost->connectedController == kResultOk
                          && withoutHost->messagesToController() == withHost->messagesToController()
                          && withoutHost->messagesToProcessor() == withHost->messagesToProcessor(),
                      format ("connected, %d and %d messages as with a host", withHost->messagesToController(),
                              withHost->messagesToProcessor()),
                      format ("%s and %s, %d and %d messages", resultText (withoutHost->connectedProcessor).c_str(),
                              resultText (withoutHost->connectedController).c_str(), withoutHost->messagesToController(),
                              withoutHost->messagesToProcessor()));

    std::unique_ptr<PluginInstance> direct = session.createInstance ("a direct connection", PluginInstance::Link::direct);
    if (direct)
        report.check ("Calls: a direct connection", direct->connectedProcessor == kResultOk && direct->connectedController == kResultOk,
                      "0 (ok) both ways",
                      resultText (direct->connectedProcessor) + " and " + resultText (direct->connectedController));
}
