/*
 * Maps the GUI kit's run loop calls onto the host's Linux run loop. Each kit handler is wrapped in
 * a reference-counted Forwarder, created with one reference, which is handed to the host. If the
 * host refuses it, add drops it; if the host accepts it, registrations keeps it with the kit
 * handler's address and whether it is a timer. Unregistering, or destroying the run loop, takes
 * the forwarder back from the host, detaches it so a late host call does nothing, and drops the
 * run loop's reference. While a forwarded callback runs, Scope makes this run loop current.
 */
#include "adapters/vst3/VST3HostRunLoop.h"

#include <algorithm>
#include <atomic>

using namespace Steinberg;

/** The host's handle on one kit handler. The host may keep its reference past the kit's
    unregistering (a dispatch in progress): then the handle is detached and does nothing. */
class VST3HostRunLoop::Forwarder : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    Forwarder (VST3HostRunLoop* owner, VSTGUI::IRunLoop::IEventHandler* handler) : runLoop (owner), eventHandler (handler) {}
    Forwarder (VST3HostRunLoop* owner, VSTGUI::IRunLoop::ITimerHandler* handler) : runLoop (owner), timerHandler (handler) {}
    virtual ~Forwarder() = default;

    void detach()
    {
        runLoop = nullptr;
        eventHandler = nullptr;
        timerHandler = nullptr;
    }

    void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
    {
        // The local reference keeps the forwarder alive if the kit handler unregisters itself
        // inside onEvent, since that releases the run loop's reference while this call is still
        // running.
        IPtr<Forwarder> keep (this);
        if (eventHandler == nullptr)
            return;
        // Scope puts back whichever run loop was current before, once the handler returns.
        const Scope current (runLoop);
        eventHandler->onEvent();
    }

    void PLUGIN_API onTimer() override
    {
        IPtr<Forwarder> keep (this);
        if (timerHandler == nullptr)
            return;
        const Scope current (runLoop);
        timerHandler->onTimer();
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        QUERY_INTERFACE (interfaceId, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
        QUERY_INTERFACE (interfaceId, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, Linux::IEventHandler)
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override
    {
        const uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // The initial reference belongs to the run loop. It is dropped either by add, when the host
    // refuses, or by unregisterFromHost.
    std::atomic<uint32> references { 1 };
    VST3HostRunLoop* runLoop;
    VSTGUI::IRunLoop::IEventHandler* eventHandler = nullptr;
    VSTGUI::IRunLoop::ITimerHandler* timerHandler = nullptr;
};

VST3HostRunLoop::Scope::Scope (VSTGUI::IRunLoop* runLoop) : previous (VSTGUI::IRunLoop::getCurrent())
{
    VSTGUI::IRunLoop::setCurrent (runLoop);
}

VST3HostRunLoop::Scope::~Scope()
{
    VSTGUI::IRunLoop::setCurrent (previous);
}

VST3HostRunLoop::VST3HostRunLoop (Linux::IRunLoop& hostRunLoop) : host (&hostRunLoop)
{
}

VST3HostRunLoop::~VST3HostRunLoop()
{
    // Every registration still held is taken back from the host. Clearing current afterwards keeps
    // getCurrent from returning a destroyed run loop.
    for (const Registration& registration : registrations)
        unregisterFromHost (registration);
    registrations.clear();
    if (VSTGUI::IRunLoop::getCurrent() == this)
        VSTGUI::IRunLoop::setCurrent (nullptr);
}

bool VST3HostRunLoop::add (Forwarder* forwarder, const void* kitHandler, bool isTimer, tresult hostAnswer)
{
    // The host call has already run as the argument. On refusal, the run loop's reference is
    // dropped, which deletes the forwarder unless the host kept one of its own.
    if (hostAnswer != kResultOk)
    {
        forwarder->detach();
        forwarder->release();
        return false;
    }
    registrations.push_back ({ kitHandler, forwarder, isTimer });
    return true;
}

bool VST3HostRunLoop::registerEventHandler (int fd, IEventHandler* handler)
{
    // A null handler or a negative descriptor is refused without asking the host.
    if (handler == nullptr || fd < 0)
        return false;
    auto* forwarder = new Forwarder (this, handler);
    return add (forwarder, handler, false, host->registerEventHandler (forwarder, fd));
}

bool VST3HostRunLoop::registerTimer (VSTGUI::uint32 intervalMilliseconds, ITimerHandler* handler)
{
    if (handler == nullptr || intervalMilliseconds == 0)
        return false;
    auto* forwarder = new Forwarder (this, handler);
    return add (forwarder, handler, true, host->registerTimer (forwarder, intervalMilliseconds));
}

bool VST3HostRunLoop::unregisterEventHandler (IEventHandler* handler)
{
    return remove (handler, false);
}

bool VST3HostRunLoop::unregisterTimer (ITimerHandler* handler)
{
    return remove (handler, true);
}

bool VST3HostRunLoop::remove (const void* kitHandler, bool isTimer)
{
    const auto found = std::find_if (registrations.begin(), registrations.end(), [&] (const Registration& registration) {
        // Both address and kind must match, so an object registered as both an event handler and a
        // timer keeps its other registration.
        return registration.kitHandler == kitHandler && registration.isTimer == isTimer;
    });
    if (found == registrations.end())
        return false;
    // The entry is copied because erase invalidates found.
    const Registration leaving = *found;
    registrations.erase (found);
    unregisterFromHost (leaving);
    return true;
}

void VST3HostRunLoop::unregisterFromHost (const Registration& registration)
{
    if (registration.isTimer)
        host->unregisterTimer (registration.forwarder);
    else
        host->unregisterEventHandler (registration.forwarder);
    // Detaching comes after the host unregisters, so a callback still delivered through a
    // reference the host kept finds null handlers and returns.
    registration.forwarder->detach();
    registration.forwarder->release();
}
