#pragma once

#include "platform/gui/IRunLoop.h"
#include "pluginterfaces/gui/iplugview.h"

#include <vector>

/**
    The GUI kit's run loop on the one a VST3 host lends its editor view through the plug frame.
    Each kit handler gets a host-side handler of its own that forwards to it; unregistering
    drops the host's registration at once, and whatever is left goes when this run loop does,
    so a closed view leaves nothing with the host.

    The kit finds its run loop as the current one: while a forwarded event or timer runs, this
    run loop is current, so timers the kit starts from there land with the same host.
*/
class VST3HostRunLoop : public VSTGUI::IRunLoop
{
public:
    explicit VST3HostRunLoop (Steinberg::Linux::IRunLoop& hostRunLoop);
    ~VST3HostRunLoop() override;

    VST3HostRunLoop (const VST3HostRunLoop&) = delete;
    VST3HostRunLoop& operator= (const VST3HostRunLoop&) = delete;

    bool registerEventHandler (int fd, IEventHandler* handler) override;
    bool unregisterEventHandler (IEventHandler* handler) override;
    bool registerTimer (VSTGUI::uint32 intervalMilliseconds, ITimerHandler* handler) override;
    bool unregisterTimer (ITimerHandler* handler) override;

    /** Kit handlers registered with the host now. */
    int registrationCount() const { return int (registrations.size()); }

    /** Makes a run loop current for as long as it lives, then restores the one before. */
    class Scope
    {
    public:
        explicit Scope (VSTGUI::IRunLoop* runLoop);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        VSTGUI::IRunLoop* previous;
    };

private:
    class Forwarder;

    struct Registration
    {
        const void* kitHandler;
        Forwarder* forwarder;
        bool isTimer;
    };

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> host;
    std::vector<Registration> registrations;

    bool add (Forwarder* forwarder, const void* kitHandler, bool isTimer, Steinberg::tresult hostAnswer);
    bool remove (const void* kitHandler, bool isTimer);
    void unregisterFromHost (const Registration& registration);
};
