#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <vector>

/** The frame the host gives an editor view, and the view's run loop: file descriptors are
    watched with poll and timers fire from the same loop, on the host's main thread. */
class HostFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    virtual ~HostFrame();

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    /** Runs the loop for the given time, or until done() says so. */
    template <typename Done>
    void runFor (int milliseconds, Done done)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
        while (Clock::now() < end && !done())
            runOnce (end);
    }

    /** Handlers still registered: fd handlers plus timers. */
    int handlerCount() const { return int (fdHandlers.size() + timers.size()); }
    int timerTicks() const { return ticks; }

    /** Releases every handler still registered (a view that forgot them leaks no more). */
    void clear();

    // Owned by the editor check, which outlives the view's use of it.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;

    struct FdHandler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    std::vector<FdHandler> fdHandlers;
    std::vector<Timer> timers;
    int ticks = 0;

    void runOnce (Clock::time_point end);
};
