/*
 * Stops the base clock before reading getElapsed, so the logged milliseconds cover the finished
 * interval.
 */
#include "foundation/system/LoggingStopWatch.h"

LoggingStopWatch::LoggingStopWatch (const String& watchName, Logger* logSink, int logLevel)
    : name (watchName), level (logLevel), sink (logSink)
{
}

void LoggingStopWatch::stop()
{
    StopWatch::stop();
    const String message = name + " Stopwatch - Time Elapsed: " + String (getElapsed(), "%lld") + " ms";
    sink->log (level, message);
}
