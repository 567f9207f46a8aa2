/*
 * Turns gettimeofday's seconds and microseconds into one 64-bit millisecond count, dropping
 * sub-millisecond parts.
 */
#include "foundation/system/WallClock.h"

#include <sys/time.h>

int64_t wallClockMilliseconds()
{
    timeval now {};
    gettimeofday (&now, nullptr);
    return static_cast<int64_t> (now.tv_sec) * 1000 + static_cast<int64_t> (now.tv_usec) / 1000;
}
