#pragma once

#include "foundation/text/String.h"

/**
    One routing mode an application offers, with the name its menus show: a processor routing
    mode (0 mono, 1 and 2 mono to stereo, 3 stereo, 4 dual mono).
*/
struct SupportedRoutingMode
{
    int mode = 0;
    String name;

    bool operator== (const SupportedRoutingMode& other) const { return mode == other.mode && name == other.name; }
};
