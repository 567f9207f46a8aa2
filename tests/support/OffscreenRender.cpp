/*
 * Creates an offscreen context of the frame's size at the scale factor and has the frame draw all
 * of itself into it; null when creation fails.
 */
#include "support/OffscreenRender.h"

std::unique_ptr<VSTGUI::COffscreenContext> renderOffscreen (VSTGUI::CFrame* frame, double scaleFactor)
{
    const VSTGUI::CRect& size = frame->getViewSize();
    std::unique_ptr<VSTGUI::COffscreenContext> context (
        VSTGUI::COffscreenContext::create (VSTGUI::CPoint (size.getWidth(), size.getHeight()), scaleFactor));
    if (context)
        frame->platformDrawRect (context.get(), size);
    return context;
}
