/*
 * Runs one pthread per object: entry() calls the virtual run(), and its scope guard clears running
 * and id however run() ends, cancellation included. The mutex lock orders start, stop, join and
 * destruction, while handleLock alone guards the held handle and the joining flag, so cancel()
 * works while stop() waits. The handle stays held after a cancel until joinLocked() reaps it,
 * which start() and the destructor both do.
 */
#include "foundation/system/Thread.h"

#include "foundation/system/WallClock.h"

#include <ctime>

Thread::Thread (const String& threadName, Runnable* runnableToRun)
    : name (threadName), runnable (runnableToRun)
{
}

Thread::Thread (const String& threadName)
    : Thread (threadName, nullptr)
{
}

Thread::~Thread()
{
    // stop() returns at once when running is already false, as after a timed-out stop(), so this
    // join still waits for that cancelled thread.
    stop (-1);
    const std::lock_guard<std::mutex> guard (lock);
    joinLocked();
}

void Thread::run()
{
    if (runnable != nullptr)
        runnable->run();
}

void* Thread::entry (void* thread)
{
    auto* self = static_cast<Thread*> (thread);

    // Marks the end also when a cancel unwinds run().
    struct EndMark
    {
        Thread* owner;
        ~EndMark()
        {
            owner->running.store (false);
            owner->id.store (0);
        }
    } endMark { self };

    self->run();
    return nullptr;
}

void Thread::start()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (! running.load())
        startLocked();
}

void Thread::startLocked()
{
    // Reaps a thread that an earlier stop() cancelled and marked not running, so the held handle
    // is never overwritten.
    joinLocked();

    // Set before creation, so a thread that ends at once clears it afterwards and never the other
    // way round.
    running.store (true);
    pthread_t created {};
    if (pthread_create (&created, nullptr, &Thread::entry, this) != 0)
    {
        running.store (false);
        return;
    }

    {
        const std::lock_guard<std::mutex> handleGuard (handleLock);
        platformThread = created;
        holdsPlatformThread = true;
    }

    // A thread that has already ended cleared running before this store could be seen: take the
    // id back then, so an ended thread never keeps one.
    id.store (static_cast<uint64_t> (created));
    if (! running.load())
        id.store (0);
}

bool Thread::stop (int timeoutMs)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (! running.load())
        return true;

    exitFlag.store (true);
    if (timeoutMs != 0 && waitForExit (timeoutMs))
    {
        joinLocked();
        return true;
    }

    // The thread may have ended after the wait gave up, or with timeoutMs 0, without needing a
    // cancel.
    if (! running.load())
    {
        joinLocked();
        return true;
    }

    // The handle stays held, so the next start() or the destructor joins the cancelled thread.
    cancelHeldThread();
    running.store (false);
    id.store (0);
    return false;
}

bool Thread::waitForExit (long timeoutMs)
{
    const int64_t startTime = wallClockMilliseconds();
    if (! running.load())
        return true;

    if (timeoutMs < 0)
    {
        while (running.load())
            sleep (2);
        return true;
    }

    for (;;)
    {
        if (wallClockMilliseconds() > startTime + timeoutMs)
            return false;
        sleep (2);
        if (! running.load())
            return true;
    }
}

void Thread::join()
{
    const std::lock_guard<std::mutex> guard (lock);
    joinLocked();
}

void Thread::joinLocked()
{
    pthread_t joined {};
    {
        const std::lock_guard<std::mutex> handleGuard (handleLock);
        if (! holdsPlatformThread)
            return;
        joined = platformThread;
        // Keeps cancelHeldThread off this handle between pthread_join returning and the flags
        // being cleared, when the platform may already reuse it.
        joining = true;
    }

    pthread_join (joined, nullptr);

    {
        const std::lock_guard<std::mutex> handleGuard (handleLock);
        holdsPlatformThread = false;
        joining = false;
    }
    running.store (false);
    id.store (0);
}

void Thread::detach()
{
}

void Thread::cancel()
{
    // Not under the lock: stop() holds that for as long as it waits.
    if (running.load())
        cancelHeldThread();
}

void Thread::cancelHeldThread()
{
    const std::lock_guard<std::mutex> handleGuard (handleLock);
    if (holdsPlatformThread && ! joining)
        pthread_cancel (platformThread);
}

void Thread::sleep (long ms)
{
    // 2500 ms gives 2 seconds and 500000000 nanoseconds.
    const timespec duration { static_cast<time_t> (ms / 1000), (ms % 1000) * 1000000L };
    nanosleep (&duration, nullptr);
}

uint64_t Thread::currentId() noexcept
{
    return static_cast<uint64_t> (pthread_self());
}
