/*
 * Records wall-clock milliseconds at start and stop, and getElapsed subtracts them.
 */
#include "foundation/system/StopWatch.h"

#include "foundation/system/WallClock.h"

void StopWatch::start()
{
    startTime = wallClockMilliseconds();
}

void StopWatch::stop()
{
    stopTime = wallClockMilliseconds();
}
