#pragma once

#include "foundation/system/LoggingStopWatch.h"

/**
    Times the scope it lives in: starts when built and reports when destroyed.

        {
            ScopedLoggingStopWatch watch ("Load", &logger, 0);
            loadBank();
        }   // logs "Load Stopwatch - Time Elapsed: 42 ms"

    Each explicit stop() before the end sends a report of its own.
*/
class ScopedLoggingStopWatch : public LoggingStopWatch
{
public:
    ScopedLoggingStopWatch (const String& name, Logger* sink, int level);

    /** A sink that throws here ends the process. */
    ~ScopedLoggingStopWatch() override;
};
