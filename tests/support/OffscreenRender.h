#pragma once

#include "platform/gui/CFrame.h"
#include "platform/gui/COffscreenContext.h"

#include <memory>

/** Draws a whole frame into a fresh offscreen image of its size, as its window would show it. */
std::unique_ptr<VSTGUI::COffscreenContext> renderOffscreen (VSTGUI::CFrame* frame, double scaleFactor = 1.0);

/** A frame of the given size that closes (and so releases) itself at the end of the test. */
struct ScopedFrame
{
    explicit ScopedFrame (const VSTGUI::CRect& size, VSTGUI::VSTGUIEditorInterface* editor = nullptr)
        : frame (new VSTGUI::CFrame (size, editor)) {}
    ~ScopedFrame()                                  { frame->close(); }
    ScopedFrame (const ScopedFrame&) = delete;
    ScopedFrame& operator= (const ScopedFrame&) = delete;

    VSTGUI::CFrame* operator->() const              { return frame; }
    VSTGUI::CFrame* get() const                     { return frame; }

    VSTGUI::CFrame* frame;
};
