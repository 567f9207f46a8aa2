/*
 * The frame and run loop an editor view is given. Registering takes a reference on the handler,
 * unregistering drops every registration of that handler with its references, and clear releases
 * whatever remains. runOnce sleeps in poll until the earliest timer is due or the end time comes,
 * dispatches ready descriptors, then fires due timers and counts ticks. The header's runFor
 * repeats runOnce. Resize requests go straight back to the view's onSize.
 */
#include "HostFrame.h"

#include <algorithm>
#include <poll.h>

using namespace Steinberg;

namespace
{
/** Drops every registration of the handler and the references they held. */
template <typename Entries, typename Handler>
tresult removeHandler (Entries& entries, Handler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // remove_if moves the kept entries forward, and everything past the kept end is removed. Each
    // removed entry took one addRef, so one release follows per entry: a handler registered twice
    // gets two releases.
    const auto kept = std::remove_if (entries.begin(), entries.end(), [&] (const auto& entry) { return entry.handler == handler; });
    const auto removed = std::distance (kept, entries.end());
    entries.erase (kept, entries.end());
    for (auto i = removed; i > 0; --i)
        handler->release();
    // kResultFalse when the handler had no registration.
    return removed > 0 ? kResultOk : kResultFalse;
}
}

HostFrame::~HostFrame()
{
    clear();
}

tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    return view->onSize (newSize);
}

tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    fdHandlers.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    return removeHandler (fdHandlers, handler);
}

tresult PLUGIN_API HostFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused, since such a timer would be due again on every pass.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval (milliseconds);
    // The first firing comes one interval after registration.
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API HostFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    return removeHandler (timers, handler);
}

void HostFrame::clear()
{
    // References are released before the lists are emptied, one per registration.
    for (FdHandler& entry : fdHandlers)
        entry.handler->release();
    for (Timer& entry : timers)
        entry.handler->release();
    fdHandlers.clear();
    timers.clear();
}

void HostFrame::runOnce (Clock::time_point end)
{
    Clock::time_point wake = end;
    for (const Timer& timer : timers)
        wake = std::min (wake, timer.due);
    // Milliseconds until the earliest due timer or the end, whichever is sooner. When that is
    // already past the value is negative, and it is clamped to 0 below so that poll returns at
    // once.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (wake - Clock::now()).count();

    std::vector<pollfd> fds;
    for (const FdHandler& entry : fdHandlers)
        fds.push_back ({ entry.fd, POLLIN, 0 });
    const int ready = poll (fds.data(), fds.size(), int (std::max<long long> (0, wait)));

    // Handlers may unregister themselves or others while called: dispatch from copies and
    // check each is still registered first.
    if (ready > 0)
        for (const pollfd& polled : fds)
            if (polled.revents != 0)
                for (const FdHandler entry : std::vector<FdHandler> (fdHandlers))
                    if (entry.fd == polled.fd
                        && std::any_of (fdHandlers.begin(), fdHandlers.end(), [&] (const FdHandler& e) { return e.handler == entry.handler; }))
                        entry.handler->onFDIsSet (entry.fd);

    const Clock::time_point now = Clock::now();
    // Iterates a copy and looks each handler up in the live list, so a timer unregistered by an
    // earlier onTimer is skipped. The next due time counts from now, not from the old due time: a
    // 100 ms timer missed by 250 ms fires once, and next 100 ms later.
    for (const Timer timer : std::vector<Timer> (timers))
    {
        auto current = std::find_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == timer.handler; });
        if (current == timers.end() || current->due > now)
            continue;
        current->due = now + current->interval;
        ++ticks;
        timer.handler->onTimer();
    }
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // Answers FUnknown, IPlugFrame and IRunLoop; the view reaches the run loop by querying the
    // frame it was given.
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE (interfaceId, obj, IPlugFrame::iid, IPlugFrame)
    QUERY_INTERFACE (interfaceId, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}
