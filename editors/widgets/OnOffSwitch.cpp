/*
 * Paints the switch from a bitmap holding two stacked pictures, showing the lower one when on.
 */
#include "editors/widgets/OnOffSwitch.h"

using namespace VSTGUI;

OnOffSwitch::OnOffSwitch (const CRect& rect, IControlListener* switchListener, int32 switchTag, CBitmap* bitmap, int32 switchStyle)
    : COnOffButton (rect, switchListener, switchTag, bitmap, switchStyle)
{
}

void OnOffSwitch::draw (CDrawContext* context)
{
    CBitmap* pictures = getBackground();
    if (pictures != nullptr && pictures->isLoaded())
    {
        const bool on = getValueNormalized() >= 0.5f;
        // Each picture is half the bitmap's height, so "on" shifts the source down by that half.
        context->drawBitmap (pictures, getViewSize(), CPoint (0, on ? pictures->getHeight() / 2 : 0), 1.0f);
    }
    setDirty (false);
}
