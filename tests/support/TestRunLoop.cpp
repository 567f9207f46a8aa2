/*
 * A run loop that a test drives by hand. It becomes the current run loop on construction and
 * restores the previous one on destruction. Registering only records descriptors and timers.
 * pollOnce runs the handlers of ready descriptors, fireTimers calls every timer once whatever its
 * interval, and turnUntil alternates the two until a condition holds.
 */
#include "support/TestRunLoop.h"

#include <algorithm>
#include <poll.h>

TestRunLoop::TestRunLoop() : previous (VSTGUI::IRunLoop::getCurrent())
{
    VSTGUI::IRunLoop::setCurrent (this);
}

TestRunLoop::~TestRunLoop()
{
    VSTGUI::IRunLoop::setCurrent (previous);
}

// Duplicates are kept; unregistering removes every entry of the handler.
bool TestRunLoop::registerEventHandler (int fd, IEventHandler* handler)
{
    handlers.push_back ({ fd, handler });
    return true;
}

bool TestRunLoop::unregisterEventHandler (IEventHandler* handler)
{
    auto end = std::remove_if (handlers.begin(), handlers.end(), [&] (const Watched& w) { return w.handler == handler; });
    const bool found = end != handlers.end();
    handlers.erase (end, handlers.end());
    return found;
}

// The interval is ignored: timers fire only through fireTimers or turn.
bool TestRunLoop::registerTimer (VSTGUI::uint32, ITimerHandler* handler)
{
    timers.push_back (handler);
    return true;
}

bool TestRunLoop::unregisterTimer (ITimerHandler* handler)
{
    auto found = std::find (timers.begin(), timers.end(), handler);
    if (found == timers.end())
        return false;
    timers.erase (found);
    return true;
}

void TestRunLoop::fireTimers()
{
    // A timer may unregister itself or others while firing.
    const std::vector<ITimerHandler*> snapshot = timers;
    // A timer removed earlier in this pass is skipped, and one added is not fired.
    for (ITimerHandler* timer : snapshot)
        if (std::find (timers.begin(), timers.end(), timer) != timers.end())
            timer->onTimer();
}

bool TestRunLoop::pollOnce (int timeoutMilliseconds)
{
    std::vector<pollfd> fds;
    for (const Watched& w : handlers)
        fds.push_back ({ w.fd, POLLIN, 0 });
    // With nothing registered, this returns false at once instead of sleeping out the timeout.
    if (fds.empty() || poll (fds.data(), fds.size(), timeoutMilliseconds) <= 0)
        return false;
    // The snapshot keeps handlers paired with fds by index even if a handler unregisters others.
    const std::vector<Watched> snapshot = handlers;
    bool ran = false;
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents != 0)
        {
            auto stillThere = std::find_if (handlers.begin(), handlers.end(),
                                            [&] (const Watched& w) { return w.handler == snapshot[i].handler; });
            if (stillThere != handlers.end())
            {
                snapshot[i].handler->onEvent();
                ran = true;
            }
        }
    return ran;
}

void TestRunLoop::turn (int timeoutMilliseconds)
{
    pollOnce (timeoutMilliseconds);
    fireTimers();
}

bool TestRunLoop::turnUntil (const std::function<bool()>& done)
{
    // 300 turns with polls of up to 10 ms each give up after about three seconds.
    for (int turns = 0; turns < 300; ++turns)
    {
        if (done())
            return true;
        turn (10);
    }
    return done();
}
