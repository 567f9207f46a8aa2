#pragma once

#include "platform/gui/DecodedBitmaps.h"
#include "platform/gui/GUITypes.h"

namespace VSTGUI
{
class CFrame;

enum KnobMode : int32 { kCircularMode = 0, kRelativCircularMode, kLinearMode };

/** What a frame asks of the editor that made it: above all, how knobs follow the mouse. */
class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;

    virtual void doIdleStuff() {}
    /** 0 circular, 1 relative circular, 2 linear. */
    virtual int32 getKnobMode() const           { return kCircularMode; }
    virtual bool beginEdit (int32)              { return false; }
    virtual bool endEdit (int32)                { return false; }
    virtual bool beforeSizeChange (const CRect&, const CRect&) { return true; }
    virtual CFrame* getFrame() const            { return frame; }

protected:
    CFrame* frame = nullptr;

private:
    // The bitmaps its frames load stay decoded for its next opening and for the process's other editors.
    DecodedBitmaps::User bitmapUser;
};

} // namespace VSTGUI
