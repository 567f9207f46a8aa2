#pragma once

#include "containers/Array.h"
#include "framework/core/SupportedRoutingMode.h"

/**
    The rules that tie routing modes to channel counts: which modes an application may
    register for its own channels, which of them a host's bus layout leaves on offer, and which
    entry a normalised parameter value picks.

    Kept apart from the application core so that the rules read, and are tested, as tables.
*/
class RoutingModeTable
{
public:
    RoutingModeTable() = delete;

    /** Whether an application with these channel counts can run mode at all. */
    static bool canRegister (int mode, int inputs, int outputs);

    /** The registered entries, in order, that a layout of inputs and outputs can run; one and
        one always offer exactly {0, "Mono"}, a count below 1 offers nothing. */
    static Array<SupportedRoutingMode> availableFor (const Array<SupportedRoutingMode>& registered, int inputs, int outputs);

    /** The entry of count equal shares of 0 .. 1 that x falls in (1 picks the last, values
        outside 0 .. 1 the nearest end); -1 when there is no entry or x is not a number. */
    static int indexForNormalized (int count, float x);

private:
    static bool fitsLayout (int mode, int inputs, int outputs);
};
