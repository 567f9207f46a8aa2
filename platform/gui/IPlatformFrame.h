#pragma once

#include "platform/gui/IRunLoop.h"

#include <functional>
#include <string>

namespace VSTGUI
{
enum class PlatformType { kDefaultNative, kX11EmbedWindowID };

/** The desktop's two shared texts: the clipboard (copy and paste) and the primary selection
    (the last text selected, pasted with the middle button). */
enum class ClipboardKind { kClipboard, kPrimary };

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
    /** Offers text as the content of a clipboard to every application. */
    virtual void setClipboardText (ClipboardKind kind, const std::string& text) = 0;
    /** Asks for a clipboard's text; answer runs later from the run loop, and never when there is
        no text or the window closes first. A new request replaces one still waiting. */
    virtual void requestClipboardText (ClipboardKind kind, std::function<void (const std::string&)> answer) = 0;
    /** Takes the keyboard from the host's window, or gives it back: the window hears keys only
        while it has it. */
    virtual void setKeyboardTaken (bool take) = 0;

protected:
    virtual ~IPlatformFrame() = default;
};

} // namespace VSTGUI
