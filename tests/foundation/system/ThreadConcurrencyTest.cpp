/*
 * Checks Thread's life cycle: start, a cooperative stop through the exit flag, and a forced cancel
 * once the stop's time-out runs out. It also covers join, detach, waitForExit and restart,
 * including calls made on threads that have already ended or were never started.
 * ControlledRunnable holds a run until the test releases it, and PoliteThread polls exitRequested.
 * Atomics carry every fact the tests read from other threads.
 */
#include "foundation/system/Thread.h"
#include "foundation/system/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    /** Runs until told to return, counting its runs and noting whether it started with the exit
        flag already set. Spins without any cancellation point when asked to. */
    class ControlledRunnable : public Runnable
    {
    public:
        // With spin set, run() never sleeps, so nothing but release can end it.
        explicit ControlledRunnable (bool ignoreCancellation = false) : spin (ignoreCancellation) {}

        void run() override
        {
            // Counts each entry, so a start that ran the work twice would show as 2.
            runs.fetch_add (1);
            started.store (true);
            while (! release.load())
            {
                if (! spin)
                    Thread::sleep (1);
            }
            ended.store (true);
        }

        void waitUntilStarted() const
        {
            while (! started.load())
                Thread::sleep (1);
        }

        const bool spin;
        std::atomic<bool> release { false };
        std::atomic<bool> started { false };
        std::atomic<bool> ended { false };
        std::atomic<int> runs { 0 };
    };

    /** Returns as soon as the exit flag is set, noting whether the flag was set on entry. */
    class PoliteThread : public Thread
    {
    public:
        PoliteThread() : Thread ("Polite") {}
        // stop(-1) waits without limit for run() to return, and join then reaps the platform
        // thread before the atomics that run() writes are destroyed.
        ~PoliteThread() override
        {
            stop (-1);
            join();
        }

        void run() override
        {
            flagOnEntry.store (exitRequested());
            runs.fetch_add (1);
            // Written last, so a nonzero id tells the test that run() has begun and read its flag.
            ownId.store (Thread::currentId());
            while (! exitRequested())
                Thread::sleep (1);
        }

        std::atomic<bool> flagOnEntry { false };
        std::atomic<int> runs { 0 };
        std::atomic<uint64_t> ownId { 0 };
    };

    void waitUntilEnded (const Thread& thread)
    {
        while (thread.isRunning())
            Thread::sleep (1);
    }
}

TEST (Thread, StopBeforeStartReturnsAtOnceWithoutSettingTheFlag)
{
    PoliteThread thread;
    // With nothing running, stop returns true at once and leaves the exit flag clear and the id
    // zero.
    EXPECT_TRUE (thread.stop (1000));
    EXPECT_FALSE (thread.exitRequested());
    EXPECT_FALSE (thread.isRunning());
    EXPECT_EQ (thread.getId(), 0u);
    EXPECT_EQ (thread.getName().toStdString(), "Polite");
}

TEST (Thread, RunThatPollsTheFlagEndsLongBeforeTheTimeOut)
{
    PoliteThread thread;
    thread.start();
    while (thread.ownId.load() == 0)
        Thread::sleep (1);

    EXPECT_TRUE (thread.isRunning());
    // While running, getId matches the id the thread itself saw.
    EXPECT_EQ (thread.getId(), thread.ownId.load());

    // The time-out is far beyond what a loaded machine needs, so only a stop that sat out the
    // whole time-out can fail this.
    const int64_t before = wallClockMilliseconds();
    EXPECT_TRUE (thread.stop (20000));
    EXPECT_LT (wallClockMilliseconds() - before, 10000);
    EXPECT_FALSE (thread.isRunning());
    EXPECT_EQ (thread.getId(), 0u);
}

TEST (Thread, RunThatIgnoresTheFlagIsCancelledAfterTheTimeOut)
{
    ControlledRunnable work;
    Thread thread ("Stubborn", &work);
    thread.start();
    work.waitUntilStarted();

    const int64_t before = wallClockMilliseconds();
    // Once the 100 ms are spent, stop cancels and returns false. isRunning and the id are reset at
    // once, even though the platform thread only goes when the cancel lands.
    EXPECT_FALSE (thread.stop (100));
    EXPECT_GE (wallClockMilliseconds() - before, 100);
    EXPECT_FALSE (thread.isRunning());
    EXPECT_EQ (thread.getId(), 0u);
    EXPECT_TRUE (thread.exitRequested());

    thread.join();      // the cancel lands at the next sleep
    // The cancel unwinds run() before its final store, so ended stays false.
    EXPECT_FALSE (work.ended.load());
}

TEST (Thread, StopWithoutTimeOutCancelsAtOnce)
{
    ControlledRunnable work;
    Thread thread ("Stubborn", &work);
    thread.start();
    work.waitUntilStarted();

    const int64_t before = wallClockMilliseconds();
    // A zero time-out skips the wait and cancels straight away, so stop still reports false.
    EXPECT_FALSE (thread.stop (0));
    EXPECT_LT (wallClockMilliseconds() - before, 5000);    // no wait at all, but machines get busy
    EXPECT_FALSE (thread.isRunning());
}

TEST (Thread, DestructionWaitsForAThreadThatIgnoresItsCancel)
{
    // spin makes the loop free of cancellation points, so the cancel sent by stop cannot end it.
    ControlledRunnable work (true);
    auto* thread = new Thread ("Spinner", &work);
    thread->start();
    work.waitUntilStarted();

    EXPECT_FALSE (thread->stop (20));
    EXPECT_FALSE (thread->isRunning());

    std::atomic<bool> destroyed { false };
    // delete blocks until run() returns, so it runs on its own thread while this one checks that
    // it has not finished.
    std::thread destroyer ([&] { delete thread; destroyed.store (true); });

    Thread::sleep (100);
    EXPECT_FALSE (destroyed.load());     // run() still spins on the object's thread

    // Releasing the spin lets run() return, and only then can the destructor finish.
    work.release.store (true);
    destroyer.join();
    EXPECT_TRUE (work.ended.load());
    EXPECT_TRUE (destroyed.load());
}

TEST (Thread, CancelEndsAStopThatWaitsWithoutLimit)
{
    ControlledRunnable work;
    Thread thread ("Stuck", &work);
    thread.start();
    work.waitUntilStarted();

    std::atomic<bool> stopResult { false };
    // stop(-1) sets the flag and then waits without limit on a second thread.
    std::thread stopper ([&] { stopResult.store (thread.stop (-1)); });
    // The flag being set shows that stop has begun its wait before cancel is called.
    while (! thread.exitRequested())
        Thread::sleep (1);

    std::atomic<bool> cancelReturned { false };
    // cancel comes from a third thread and must not wait for the pending stop.
    std::thread canceller ([&] { thread.cancel(); cancelReturned.store (true); });

    // Generous: a cancel that waits for the stop never returns at all.
    for (int waited = 0; waited < 10000 && ! cancelReturned.load(); waited += 5)
        Thread::sleep (5);
    EXPECT_TRUE (cancelReturned.load());

    if (! cancelReturned.load())
        work.release.store (true);     // lets everything end so that the test can report
    canceller.join();
    stopper.join();

    // The waiting stop sees the thread end and returns true, though run() never reached its end.
    EXPECT_TRUE (stopResult.load());
    EXPECT_FALSE (work.ended.load());
    EXPECT_FALSE (thread.isRunning());
}

TEST (Thread, WaitForExitWithoutLimitReturnsOnlyAfterTheEnd)
{
    ControlledRunnable work;
    Thread thread ("Waited", &work);
    thread.start();
    work.waitUntilStarted();

    // A zero wait on a running thread returns false at once.
    EXPECT_FALSE (thread.waitForExit (0));

    std::thread releaser ([&] { Thread::sleep (30); work.release.store (true); });
    EXPECT_TRUE (thread.waitForExit (-1));
    EXPECT_TRUE (work.ended.load());
    EXPECT_FALSE (thread.isRunning());
    releaser.join();
}

TEST (Thread, StartOnARunningThreadDoesNothing)
{
    ControlledRunnable work;
    Thread thread ("Once", &work);
    thread.start();
    work.waitUntilStarted();
    // Further starts while running must not launch a second run, so runs stays 1.
    thread.start();
    thread.start();

    work.release.store (true);
    EXPECT_TRUE (thread.waitForExit (-1));
    EXPECT_EQ (work.runs.load(), 1);
}

TEST (Thread, EndedThreadsAreNeitherCancelledNorJoinedTwice)
{
    ControlledRunnable work;
    work.release.store (true);
    Thread thread ("Brief", &work);

    thread.start();
    waitUntilEnded (thread);
    Thread::sleep (20);     // long after the platform thread has gone

    // Each call on an ended thread must leave it alone; a second join or a late cancel must not
    // touch the gone platform thread.
    thread.cancel();
    thread.detach();
    thread.join();
    thread.join();
    EXPECT_TRUE (thread.stop (100));
    EXPECT_EQ (thread.getId(), 0u);

    // An ended Thread can be started again and runs the same Runnable once more.
    thread.start();
    EXPECT_TRUE (thread.waitForExit (-1));
    thread.join();
    EXPECT_EQ (work.runs.load(), 2);
}

TEST (Thread, RestartAfterStopSeesTheExitFlagAtOnce)
{
    PoliteThread thread;
    thread.start();
    EXPECT_TRUE (thread.stop (20000));

    // Start does not clear the flag left by the earlier stop, so the second run sees it on entry
    // and returns at once.
    thread.start();
    EXPECT_TRUE (thread.waitForExit (-1));
    EXPECT_EQ (thread.runs.load(), 2);
    EXPECT_TRUE (thread.flagOnEntry.load());
}

TEST (Thread, SleepLastsSecondsAndMilliseconds)
{
    const auto before = std::chrono::steady_clock::now();
    // 1500 ms spans a whole second plus a part, so both parts of the sleep are covered.
    Thread::sleep (1500);
    const auto slept = std::chrono::steady_clock::now() - before;
    EXPECT_GE (std::chrono::duration_cast<std::chrono::milliseconds> (slept).count(), 1500);
}

TEST (Thread, DefaultRunWithoutRunnableReturns)
{
    Thread thread ("Empty");
    thread.start();
    // With no Runnable, the default run() returns straight away and the wait ends.
    EXPECT_TRUE (thread.waitForExit (-1));
}
