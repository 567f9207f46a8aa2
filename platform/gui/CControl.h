#pragma once

#include "platform/gui/CView.h"
#include "platform/gui/IControlListener.h"

namespace VSTGUI
{
/**
    A view with a value between a minimum and a maximum (0 and 1 by default), a tag and a
    listener that hears of value changes and of the begin and end of each edit. Edits nest: the
    control is being edited while its edit counter is above 0. Every edit that begins ends once,
    also when its press gets no release or the control leaves the tree before it.
*/
class CControl : public CView
{
public:
    CControl (const CRect& size, IControlListener* listener = nullptr, int32 tag = 0, CBitmap* background = nullptr);

    virtual void setValue (float newValue)          { if (newValue != value) { value = newValue; setDirty(); } }
    float getValue() const                          { return value; }
    /** Maps 0 … 1 (clamped) onto minimum … maximum. */
    virtual void setValueNormalized (float normalized);
    /** 0 when minimum and maximum are the same. */
    virtual float getValueNormalized() const;
    virtual void setMin (float minimum)             { vmin = minimum; }
    virtual void setMax (float maximum)             { vmax = maximum; }
    float getMin() const                            { return vmin; }
    float getMax() const                            { return vmax; }
    float getRange() const                          { return vmax - vmin; }
    void setDefaultValue (float newDefault)         { defaultValue = newDefault; }
    float getDefaultValue() const                   { return defaultValue; }
    /** Clamps the value into the range. */
    virtual void bounceValue();

    void setTag (int32 newTag);
    int32 getTag() const                            { return tag; }
    void setListener (IControlListener* newListener) { listener = newListener; }
    IControlListener* getListener() const           { return listener; }

    /** Tells the listener that the value changed. */
    virtual void valueChanged();
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const                          { return editing > 0; }
    /** Ends an edit still open, however deep: the listener hears its end once. */
    void endOpenEdit();

    /** A press cut short ends its edit. */
    CMouseEventResult onMouseCancel() override;
    /** A control that leaves the view tree in the middle of an edit ends it. */
    bool removed (CView* parent) override;

protected:
    /** Sets the value clamped into the range and reports it when it changed: a mouse edit's step. */
    void changeValue (float newValue);
    /** One wheel notch moves a tenth of the range, as one edit. */
    bool stepByWheel (float distance);
    /** The normalised value for a knob's or slider's pixel computations: 0 … 1 and finite. */
    float safeNormalized() const;

    IControlListener* listener;
    int32 tag;
    float value = 0, vmin = 0, vmax = 1, defaultValue = 0.5f;
    int32 editing = 0;
};

} // namespace VSTGUI
