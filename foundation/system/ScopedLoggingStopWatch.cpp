/*
 * Starts the inherited watch when it is built and calls its stop() when destroyed, which sends the
 * report.
 */
#include "foundation/system/ScopedLoggingStopWatch.h"

ScopedLoggingStopWatch::ScopedLoggingStopWatch (const String& watchName, Logger* logSink, int logLevel)
    : LoggingStopWatch (watchName, logSink, logLevel)
{
    start();
}

ScopedLoggingStopWatch::~ScopedLoggingStopWatch()
{
    LoggingStopWatch::stop();
}
