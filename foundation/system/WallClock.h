#pragma once

#include <cstdint>

/** Milliseconds since the epoch from the wall clock (seconds * 1000 + microseconds / 1000).
    Steps of the clock are not smoothed out. */
int64_t wallClockMilliseconds();
