#pragma once

#include <string>

/** The host's verdicts: one line per named check with what it expected and what it got, and the
    closing line "N passed, N failed". A crash inside the plug-in still ends with a line naming the
    check that was running and the closing count. */
class CheckReport
{
public:
    CheckReport();

    /** Names the pass ("shared instance", "fresh instance") printed before every check. */
    void setScope (const std::string& scope);

    /** Names the group of checks about to run, for the crash line. */
    void running (const std::string& group);

    /** Records and prints one verdict; returns ok. */
    bool check (const std::string& name, bool ok, const std::string& expected, const std::string& got);

    /** Prints the closing line; the process exit code: 0 when nothing failed. */
    int finish() const;

    int failures() const { return failed; }

private:
    std::string scope;
    int passed = 0;
    int failed = 0;

    static void onCrash (int signalNumber);
};

/** printf-style text, for the expected and got parts of a verdict. */
std::string format (const char* pattern, ...) __attribute__ ((format (printf, 1, 2)));
