#pragma once

#include "platform/gui/CView.h"

namespace VSTGUI
{
/** The small box that shows a view's tooltip text near the pointer. */
class CTooltipView : public CView
{
public:
    /** Sized to the text, just below where and kept inside bounds. */
    CTooltipView (const std::string& text, const CPoint& where, const CRect& bounds);
    void draw (CDrawContext* context) override;

    const std::string& getText() const      { return text; }

private:
    std::string text;
};

} // namespace VSTGUI
