/*
 * Functions without state over mode numbers and channel counts. availableFor uses fitsLayout to
 * filter the list an application registered, and indexForNormalized maps a parameter value onto a
 * position in such a list.
 */
#include "framework/core/RoutingModeTable.h"

#include <cmath>

bool RoutingModeTable::canRegister (int mode, int inputs, int outputs)
{
    if (inputs <= 0 || outputs <= 0)
        return false;
    switch (mode)
    {
        case 0: return true;
        case 1:
        // Modes 1 and 2 need two outputs; modes 3 and 4 need two inputs as well.
        case 2: return outputs >= 2;
        case 3:
        case 4: return inputs >= 2 && outputs >= 2;
        default: return false;
    }
}

bool RoutingModeTable::fitsLayout (int mode, int inputs, int outputs)
{
    if (inputs >= 2 && outputs >= 2)
        return mode >= 0 && mode <= 4;
    // A single output runs only mode 0, however many inputs there are.
    if (outputs == 1)
        return mode == 0;
    // Coming from availableFor, this is one input with two or more outputs: mono and the two
    // mono-to-stereo modes.
    return mode >= 0 && mode <= 2;
}

Array<SupportedRoutingMode> RoutingModeTable::availableFor (const Array<SupportedRoutingMode>& registered, int inputs, int outputs)
{
    Array<SupportedRoutingMode> available;
    if (inputs == 1 && outputs == 1)
    {
        // The registered list is not looked at for this layout.
        available.add ({ 0, "Mono" });
        return available;
    }
    if (inputs < 1 || outputs < 1)
        return available;

    for (const SupportedRoutingMode& entry : registered)
        if (fitsLayout (entry.mode, inputs, outputs))
            available.add (entry);
    return available;
}

int RoutingModeTable::indexForNormalized (int count, float x)
{
    if (count <= 0 || std::isnan (x))
        return -1;
    if (x <= 0.0f)
        return 0;
    if (x >= 1.0f)
        return count - 1;

    // Example: count 4 and x 0.6 give 2.4, so entry 2.
    const int index = static_cast<int> (static_cast<float> (count) * x);
    // Float rounding of count * x can reach count for an x just below 1.
    return index >= count ? count - 1 : index;
}
