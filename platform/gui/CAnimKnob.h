#pragma once

#include "platform/gui/CKnob.h"

namespace VSTGUI
{
/**
    A knob drawn as one of the sub-pictures of a vertical filmstrip, each one control high; the
    value picks the picture (scaled by the number of pictures less one), upside down with the
    inverse flag.
*/
class CAnimKnob : public CKnob
{
public:
    CAnimKnob (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
               const CPoint& offset = CPoint (0, 0));

    CCoord getHeightOfOneImage() const          { return heightOfOneImage; }
    int32 getNumSubPixmaps() const              { return subPixmaps; }
    void setInverseBitmap (bool state)          { inverseBitmap = state; setDirty(); }
    bool getInverseBitmap() const               { return inverseBitmap; }

    void draw (CDrawContext* context) override;

private:
    CCoord heightOfOneImage;
    int32 subPixmaps = 0;
    bool inverseBitmap = false;
};

} // namespace VSTGUI
