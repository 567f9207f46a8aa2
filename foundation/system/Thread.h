#pragma once

#include "containers/Uncopyable.h"
#include "foundation/system/Runnable.h"
#include "foundation/text/String.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

/**
    One platform thread running this object's run(): a subclass's override, or by default the
    Runnable given at construction.

    Other threads ask it to finish with stop(), which raises a flag that run() polls through
    exitRequested(), waits up to a time-out and cancels the thread when it is still busy:

        class Worker : public Thread
        {
        public:
            Worker() : Thread ("Worker") {}
            ~Worker() override   { stop (-1); join(); }   // before this class's members go
            void run() override  { while (! exitRequested()) doSomeWork(); }
        };

    The platform thread stays joinable inside the object until it has really ended, so the
    object never cancels or joins a finished thread's reused handle, and destruction waits for
    it even after a stop() that timed out. A subclass stops the thread in its own destructor,
    because run() must not outlive the subclass's members.

    The exit flag is cleared only by the constructor: a thread started again after stop() sees
    exitRequested() at once.
*/
class Thread : private Uncopyable
{
public:
    Thread (const String& name, Runnable* runnable);

    /** For subclasses that override run(). */
    explicit Thread (const String& name);

    /** Asks the thread to exit and waits for it without limit. */
    virtual ~Thread();

    /** Runs the Runnable, when there is one. */
    virtual void run();

    /** Starts a platform thread unless one is running. A failed creation leaves the object not
        running. Waits first for a thread that an earlier stop() cancelled to have really ended. */
    void start();

    /** Sets the exit flag and waits up to timeoutMs (without limit when negative, not at all when
        0) for run() to return. True when the thread has ended; otherwise it is cancelled, counts
        as no longer running, and false is returned. */
    bool stop (int timeoutMs);

    /** Polls every 2 ms until the thread has ended (true) or timeoutMs has passed (false);
        a negative time-out waits without limit. */
    bool waitForExit (long timeoutMs);

    /** Waits until the platform thread has ended, also after a cancel. */
    void join();

    /** Nothing to do: the caller never has to join a started thread, and the object keeps its
        platform thread so that destruction can wait for it. */
    void detach();

    /** Asks the platform to cancel the running thread at its next cancellation point. Does not
        wait for a stop() in progress, so it can end a wait that would otherwise last forever. */
    void cancel();

    bool isRunning() const noexcept         { return running.load(); }
    bool exitRequested() const noexcept     { return exitFlag.load(); }
    const String& getName() const noexcept  { return name; }

    /** The platform handle of the running thread, 0 when none runs. */
    uint64_t getId() const noexcept         { return id.load(); }

    /** Sleeps ms / 1000 seconds and (ms mod 1000) milliseconds. A cancellation point. */
    static void sleep (long ms);

    /** The calling thread's platform handle. */
    static uint64_t currentId() noexcept;

private:
    static void* entry (void* thread);
    void startLocked();
    void joinLocked();
    void cancelHeldThread();

    std::atomic<uint64_t> id { 0 };
    const String name;
    std::mutex lock;
    std::atomic<bool> running { false };
    std::atomic<bool> exitFlag { false };
    Runnable* const runnable;

    // Held from creation until joined, so cancel and join never see a handle that the platform
    // may already have given to another thread. Changed only under both locks; cancel() reads
    // them under handleLock alone and leaves a thread that is being joined alone.
    std::mutex handleLock;
    pthread_t platformThread {};
    bool holdsPlatformThread = false;
    bool joining = false;
};
