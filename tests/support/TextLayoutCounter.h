#pragma once

#include <cstddef>

/**
    How many lines of text the kit has laid out so far in this process: every text Pango is given
    to lay out counts once. Tests compare the count before and after a step, so that a view which
    measures text again and again shows without a clock.
*/
size_t textLayoutsMade();
