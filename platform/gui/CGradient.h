/*
 * Holds a linear colour ramp of two stops and two colours; create fixes all four values and no
 * member changes them afterwards, so a gradient never changes once made.
 */
#pragma once

#include "platform/gui/CBaseObject.h"

namespace VSTGUI
{
/** A linear colour ramp of two stops, 0 and 1 by default, shared by reference. */
class CGradient : public CBaseObject
{
public:
    static CGradient* create (double startStop, double endStop, const CColor& startColor, const CColor& endColor)
    {
        return new CGradient (startStop, endStop, startColor, endColor);
    }

    double getStartStop() const             { return startStop; }
    double getEndStop() const               { return endStop; }
    const CColor& getStartColor() const     { return startColor; }
    const CColor& getEndColor() const       { return endColor; }

private:
    // The constructor is private, so create is the only way to make one, always as a new object on
    // the heap.
    CGradient (double start, double end, const CColor& first, const CColor& second)
        : startStop (start), endStop (end), startColor (first), endColor (second) {}

    double startStop, endStop;
    CColor startColor, endColor;
};

} // namespace VSTGUI
