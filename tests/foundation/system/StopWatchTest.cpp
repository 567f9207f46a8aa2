/*
 * Checks StopWatch, LoggingStopWatch and ScopedLoggingStopWatch. A recording Logger keeps each
 * report's level and text, and elapsedIn reads the milliseconds back out of a report. The tests
 * fix the report format as the name, the fixed text, the milliseconds and " ms". Each stop sends
 * one report, and the scoped watch sends one more when it leaves its scope.
 */
#include "foundation/system/LoggingStopWatch.h"
#include "foundation/system/ScopedLoggingStopWatch.h"
#include "foundation/system/StopWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // One logged call: its level and its message as a std::string.
    struct Report
    {
        int level;
        std::string message;
    };

    // Keeps every log call in arrival order so that the tests can count reports and read them
    // back.
    class RecordingLogger : public Logger
    {
    public:
        void log (int level, const String& message) override
        {
            reports.push_back ({ level, message.toStdString() });
        }

        std::vector<Report> reports;
    };

    /** The milliseconds of a report, or -999 when it does not have the report's form. */
    int64_t elapsedIn (const std::string& message)
    {
        // The marker begins with a space, so for a name "Load" the report is "Load Stopwatch -
        // Time Elapsed: 12 ms".
        const std::string marker = " Stopwatch - Time Elapsed: ";
        const auto at = message.find (marker);
        const auto unit = message.rfind (" ms");
        // " ms" must end the message, so text following the unit makes the report unreadable.
        if (at == std::string::npos || unit == std::string::npos || unit + 3 != message.size())
            return -999;
        const std::string digits = message.substr (at + marker.size(), unit - at - marker.size());
        // A minus sign is accepted so that a negative elapsed value is returned as it is rather
        // than as -999.
        if (digits.empty() || digits.find_first_not_of ("-0123456789") != std::string::npos)
            return -999;
        return std::stoll (digits);
    }
}

TEST (StopWatch, MeasuresFromTheLastStartToEachStop)
{
    StopWatch watch;
    watch.start();
    watch.stop();
    // A start followed at once by a stop takes well under a second, and never a negative time.
    EXPECT_GE (watch.getElapsed(), 0);
    EXPECT_LT (watch.getElapsed(), 1000);
}

TEST (StopWatch, ReportReadsNameTextMillisecondsAndUnit)
{
    RecordingLogger logger;
    LoggingStopWatch watch ("Load", &logger, 3);
    watch.start();
    watch.stop();

    ASSERT_EQ (logger.reports.size(), 1u);
    EXPECT_EQ (logger.reports[0].level, 3);
    EXPECT_EQ (logger.reports[0].message,
               "Load Stopwatch - Time Elapsed: " + std::to_string (watch.getElapsed()) + " ms");
}

TEST (StopWatch, EveryStopSendsOneReport)
{
    RecordingLogger logger;
    LoggingStopWatch watch ("Twice", &logger, 0);
    watch.start();
    watch.stop();
    const int64_t first = watch.getElapsed();
    // A second stop with no new start still measures from the first start, so its report can be no
    // smaller.
    watch.stop();

    ASSERT_EQ (logger.reports.size(), 2u);
    EXPECT_EQ (elapsedIn (logger.reports[0].message), first);
    EXPECT_GE (elapsedIn (logger.reports[1].message), first);
}

TEST (StopWatch, EmptyNameStartsTheReportWithTheSpace)
{
    RecordingLogger logger;
    LoggingStopWatch watch ("", &logger, 0);
    watch.start();
    watch.stop();

    ASSERT_EQ (logger.reports.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a starts-with check: an empty
    // name leaves the leading space.
    EXPECT_EQ (logger.reports[0].message.rfind (" Stopwatch - Time Elapsed: ", 0), 0u);
}

TEST (StopWatch, ScopedWatchReportsOnceAtTheEndOfItsScope)
{
    RecordingLogger logger;
    {
        ScopedLoggingStopWatch watch ("Scope", &logger, 7);
        // Building the scoped watch sends nothing; its only report comes from the end of its
        // scope.
        EXPECT_TRUE (logger.reports.empty());
    }

    ASSERT_EQ (logger.reports.size(), 1u);
    EXPECT_EQ (logger.reports[0].level, 7);
    EXPECT_GE (elapsedIn (logger.reports[0].message), 0);
    EXPECT_EQ (logger.reports[0].message.rfind ("Scope Stopwatch - Time Elapsed: ", 0), 0u);
}

TEST (StopWatch, ScopedWatchAddsItsFinalReportToExplicitStops)
{
    RecordingLogger logger;
    {
        ScopedLoggingStopWatch watch ("Scope", &logger, 0);
        watch.stop();
    }
    // One report from the explicit stop and one from the end of the scope make two.
    EXPECT_EQ (logger.reports.size(), 2u);
}
