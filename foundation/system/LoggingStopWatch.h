#pragma once

#include "foundation/system/Logger.h"
#include "foundation/system/StopWatch.h"
#include "foundation/text/String.h"

/**
    A StopWatch that reports each stop to a Logger, as "<name> Stopwatch - Time Elapsed: <ms> ms"
    at its level. The sink is not owned and must outlive the stopwatch.
*/
class LoggingStopWatch : public StopWatch
{
public:
    /** Does not start the clock. */
    LoggingStopWatch (const String& name, Logger* sink, int level);

    void stop() override;

private:
    String name;
    int level;
    Logger* sink;
};
