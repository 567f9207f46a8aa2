#pragma once

#include "platform/gui/GUITypes.h"

namespace VSTGUI
{
/**
    The host's main-thread run loop as the kit sees it: file descriptors to watch and timers to
    fire. The kit starts no thread of its own; a plug-in's editor view adapts the host's run loop
    to this interface and makes it current before it opens a frame.
*/
class IRunLoop
{
public:
    class IEventHandler
    {
    public:
        virtual ~IEventHandler() = default;
        /** The descriptor is readable. */
        virtual void onEvent() = 0;
    };

    class ITimerHandler
    {
    public:
        virtual ~ITimerHandler() = default;
        virtual void onTimer() = 0;
    };

    virtual ~IRunLoop() = default;

    virtual bool registerEventHandler (int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler (IEventHandler* handler) = 0;
    virtual bool registerTimer (uint32 intervalMilliseconds, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer (ITimerHandler* handler) = 0;

    /** The run loop that frames and timers made from now on use (main thread only); null for none. */
    static void setCurrent (IRunLoop* runLoop);
    static IRunLoop* getCurrent();
};

} // namespace VSTGUI
