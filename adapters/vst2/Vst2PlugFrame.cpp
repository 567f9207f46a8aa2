/*
 * Acts as the run loop for a VST2-hosted editor view. Each handler or timer the view registers is
 * stored with one reference. idle(), driven by the host's editor idle call, polls each descriptor
 * without waiting and fires the timers whose due time has passed. Unregistering or clear()
 * releases one reference per stored entry. A resize request goes to the host's callback and
 * reaches the view's onSize only when the host agrees.
 */
#include "adapters/vst2/Vst2PlugFrame.h"

#include <algorithm>
#include <poll.h>

using namespace Steinberg;

namespace
{
// Removes every entry of the handler, so one that registered twice is gone after a single call. It
// releases once per removed entry, balancing the addRef of each registration, and returns
// kResultFalse when nothing matched.
template <typename Entries, typename Handler>
tresult removeHandler (Entries& entries, Handler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;
    const auto kept = std::remove_if (entries.begin(), entries.end(), [&] (const auto& entry) { return entry.handler == handler; });
    const auto removed = std::distance (kept, entries.end());
    entries.erase (kept, entries.end());
    for (auto i = removed; i > 0; --i)
        handler->release();
    return removed > 0 ? kResultOk : kResultFalse;
}

template <typename Entries, typename Handler>
bool isRegistered (const Entries& entries, Handler* handler)
{
    return std::any_of (entries.begin(), entries.end(), [&] (const auto& entry) { return entry.handler == handler; });
}
}

Vst2PlugFrame::Vst2PlugFrame (std::function<bool (int, int)> resize) : resizeHost (std::move (resize)) {}

Vst2PlugFrame::~Vst2PlugFrame()
{
    clear();
}

tresult PLUGIN_API Vst2PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    // The host window is resized first, and the view hears of the new size only once the host has
    // accepted it.
    if (!resizeHost (newSize->getWidth(), newSize->getHeight()))
        return kResultFalse;
    return view->onSize (newSize);
}

tresult PLUGIN_API Vst2PlugFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    fdHandlers.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API Vst2PlugFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    return removeHandler (fdHandlers, handler);
}

tresult PLUGIN_API Vst2PlugFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval (milliseconds);
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API Vst2PlugFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    return removeHandler (timers, handler);
}

void Vst2PlugFrame::clear()
{
    for (FdHandler& entry : fdHandlers)
        entry.handler->release();
    for (Timer& entry : timers)
        entry.handler->release();
    fdHandlers.clear();
    timers.clear();
}

void Vst2PlugFrame::idle()
{
    // Handlers may unregister themselves or others while called: dispatch from copies and check
    // each is still registered first.
    for (const FdHandler entry : std::vector<FdHandler> (fdHandlers))
    {
        pollfd polled { entry.fd, POLLIN, 0 };
        // A zero timeout keeps idle from blocking the host. The handler is called only if the
        // handlers that ran before it have not unregistered it.
        if (poll (&polled, 1, 0) > 0 && isRegistered (fdHandlers, entry.handler))
            entry.handler->onFDIsSet (entry.fd);
    }
    const Clock::time_point now = Clock::now();
    for (const Timer timer : std::vector<Timer> (timers))
    {
        auto current = std::find_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == timer.handler; });
        if (current == timers.end() || current->due > now)
            continue;
        // The next due time counts from now, not from the missed one: a 50 ms timer due at 100 ms
        // and served at 130 ms fires once and is next due at 180 ms. It is set before onTimer, so
        // nothing touches the entry after a handler has changed the list.
        current->due = now + current->interval;
        timer.handler->onTimer();
    }
}

tresult PLUGIN_API Vst2PlugFrame::queryInterface (const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE (interfaceId, obj, IPlugFrame::iid, IPlugFrame)
    QUERY_INTERFACE (interfaceId, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}
