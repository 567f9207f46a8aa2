#include "platform/gui/CAnimKnob.h"

namespace VSTGUI
{
CAnimKnob::CAnimKnob (const CRect& rect, IControlListener* knobListener, int32 knobTag, CBitmap* bitmap,
                      const CPoint& bitmapOffset)
    : CKnob (rect, knobListener, knobTag, bitmap, nullptr, bitmapOffset), heightOfOneImage (rect.getHeight())
{
    // A missing bitmap or a view of no height leaves no pictures rather than a division by 0.
    if (bitmap != nullptr && heightOfOneImage > 0)
        subPixmaps = int32 (bitmap->getHeight() / heightOfOneImage);
}

void CAnimKnob::draw (CDrawContext* context)
{
    if (background != nullptr && subPixmaps > 0)
    {
        float t = safeNormalized();
        if (inverseBitmap)
            t = 1 - t;
        const int32 index = int32 (t * float (subPixmaps - 1) + 0.5f);
        context->drawBitmap (background, size, CPoint (offset.x, offset.y + index * heightOfOneImage));
    }
    setDirty (false);
}

} // namespace VSTGUI
