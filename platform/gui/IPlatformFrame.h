#pragma once

#include "platform/gui/IRunLoop.h"

namespace VSTGUI
{
enum class PlatformType { kDefaultNative, kX11EmbedWindowID };

/** What the frame's opener may pass: the run loop that delivers the window's events. */
class IPlatformFrameConfig
{
public:
    virtual ~IPlatformFrameConfig() = default;
    IRunLoop* runLoop = nullptr;
};

/** The native side of an open frame: a window that the frame draws into and gets events from. */
class IPlatformFrame
{
public:
    /** Closes the window; the object deletes itself once no event of its own is being handled. */
    virtual void close() = 0;
    /** Schedules a redraw of rect (frame coordinates). */
    virtual void invalidRect (const CRect& rect) = 0;
    virtual void setSize (const CRect& rect) = 0;

protected:
    virtual ~IPlatformFrame() = default;
};

} // namespace VSTGUI
