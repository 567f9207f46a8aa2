#pragma once

#include "foundation/text/String.h"

/** Where reports such as a LoggingStopWatch's go. The system supplies no implementation: a user
    of the reporting classes provides one. */
class Logger
{
public:
    virtual ~Logger() = default;
    virtual void log (int level, const String& message) = 0;
};
