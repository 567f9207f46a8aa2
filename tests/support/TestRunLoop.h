#pragma once

#include "platform/gui/IRunLoop.h"

#include <functional>
#include <vector>

/**
    A run loop for tests: polls the registered descriptors and fires timers when the test says
    so, so no test waits on the clock for a timer. It is current while it lives.
*/
class TestRunLoop : public VSTGUI::IRunLoop
{
public:
    TestRunLoop();
    ~TestRunLoop() override;

    bool registerEventHandler (int fd, IEventHandler* handler) override;
    bool unregisterEventHandler (IEventHandler* handler) override;
    bool registerTimer (VSTGUI::uint32 intervalMilliseconds, ITimerHandler* handler) override;
    bool unregisterTimer (ITimerHandler* handler) override;

    /** Fires every registered timer once. */
    void fireTimers();
    /** Waits up to timeoutMilliseconds for a descriptor and runs its handlers; true when one ran. */
    bool pollOnce (int timeoutMilliseconds);
    /** One turn: the descriptors that are ready, then every timer. */
    void turn (int timeoutMilliseconds = 0);
    /** Turns until done says so, or gives up after a few seconds without; done's last answer. */
    bool turnUntil (const std::function<bool()>& done);

    size_t eventHandlerCount() const    { return handlers.size(); }
    size_t timerCount() const           { return timers.size(); }

private:
    struct Watched
    {
        int fd;
        IEventHandler* handler;
    };
    std::vector<Watched> handlers;
    std::vector<ITimerHandler*> timers;
    VSTGUI::IRunLoop* previous;
};
