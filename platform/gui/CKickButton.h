#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI
{
/**
    A push button: it sends its maximum (1) when pressed and its minimum (0) when released, inside
    one edit. Its bitmap holds the released picture above the pressed one.
*/
class CKickButton : public CControl
{
public:
    CKickButton (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
                 const CPoint& offset = CPoint (0, 0));

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    /** Comes back up, as on a release. */
    CMouseEventResult onMouseCancel() override;

protected:
    CPoint offset;
};

} // namespace VSTGUI
