#pragma once

#include <cstdint>

/**
    Measures wall-clock time in milliseconds between start() and stop(). It can be started and
    stopped any number of times; each stop measures from the last start.

        StopWatch watch;
        watch.start();
        loadBank();
        watch.stop();
        int64_t ms = watch.getElapsed();
*/
class StopWatch
{
public:
    virtual ~StopWatch() = default;

    virtual void start();
    virtual void stop();

    /** Stop time minus start time: negative when the wall clock was set back in between. */
    int64_t getElapsed() const noexcept     { return stopTime - startTime; }

private:
    int64_t startTime = 0;
    int64_t stopTime = 0;
};
