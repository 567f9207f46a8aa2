/*
 * Prints each verdict and installs a crash handler for the usual fatal signals. check() prints and
 * flushes every line at once and copies the counts into file-scope variables. setScope and running
 * write the current check's label into a fixed buffer ahead of time, so the signal handler only
 * has to write prepared bytes and numbers with write() before _exit(2).
 */
#include "CheckReport.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// What the crash handler prints: filled before each check, so the handler only copies bytes.
char runningCheck[512];
// Copies of the counts for the signal handler, which has no access to the CheckReport object.
int passedSoFar = 0;
int failedSoFar = 0;

void writeText (const char* text)
{
    ssize_t ignored = ::write (STDOUT_FILENO, text, std::strlen (text));
    (void) ignored;
}

void writeNumber (int value)
{
    // The digits are collected in reverse, with no allocation or stdio, so this can run inside the
    // handler. For example, 205 collects "502" and is then written out as "205".
    char digits[16];
    int length = 0;
    do
    {
        digits[length++] = char ('0' + value % 10);
        value /= 10;
    } while (value > 0 && length < 15);
    char text[16];
    for (int i = 0; i < length; ++i)
        text[i] = digits[length - 1 - i];
    text[length] = 0;
    writeText (text);
}
}

// Under the sanitizers, a finding inside the plug-in aborts instead of exiting quietly, so the
// crash line below still names the check that was running.
extern "C" const char* __asan_default_options()
{
    return "abort_on_error=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "abort_on_error=1:print_stacktrace=1";
}

std::string format (const char* pattern, ...)
{
    char text[1024];
    va_list arguments;
    va_start (arguments, pattern);
    // Text longer than 1023 characters is truncated.
    std::vsnprintf (text, sizeof text, pattern, arguments);
    va_end (arguments);
    return text;
}

CheckReport::CheckReport()
{
    for (int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        std::signal (signalNumber, onCrash);
}

void CheckReport::setScope (const std::string& newScope)
{
    scope = newScope;
    // snprintf truncates the label to the buffer's 511 characters plus the terminator.
    std::snprintf (runningCheck, sizeof runningCheck, "[%s] (between checks)", scope.c_str());
}

void CheckReport::running (const std::string& group)
{
    std::snprintf (runningCheck, sizeof runningCheck, "[%s] %s", scope.c_str(), group.c_str());
}

bool CheckReport::check (const std::string& name, bool ok, const std::string& expected, const std::string& got)
{
    (ok ? passed : failed) += 1;
    // Updated after every verdict, so the crash line's count matches the lines already printed.
    passedSoFar = passed;
    failedSoFar = failed;
    std::printf ("%s [%s] %s: expected %s, got %s\n", ok ? "PASS" : "FAIL", scope.c_str(), name.c_str(),
                 expected.c_str(), got.c_str());
    // Each line is flushed at once, because _exit in the crash handler does not flush stdio
    // buffers.
    std::fflush (stdout);
    return ok;
}

int CheckReport::finish() const
{
    std::printf ("%d passed, %d failed\n", passed, failed);
    std::fflush (stdout);
    return failed == 0 ? 0 : 1;
}

void CheckReport::onCrash (int signalNumber)
{
    writeText ("FAIL ");
    writeText (runningCheck);
    writeText (": expected the plug-in to keep running, got signal ");
    writeNumber (signalNumber);
    writeText (" (the plug-in crashed)\n");
    writeNumber (passedSoFar);
    writeText (" passed, ");
    // The crash counts as one more failure. Exit code 2 tells it apart from finish()'s 1.
    writeNumber (failedSoFar + 1);
    writeText (" failed\n");
    _exit (2);
}
