#pragma once

#include <atomic>

/**
    Latest-value mailbox that carries a value from one writer thread to one reader thread
    without locks and without ever blocking either side.

    The writer calls post(); the reader calls adopt() where it suits it (the start of an audio
    block) and then reads current(). Two posts before an adopt leave only the second.

    @code
    ConcurrentObject<Settings> mailbox(initialSettings);
    mailbox.post(newSettings);                       // main thread
    if (mailbox.adopt()) apply(mailbox.current());   // audio thread
    @endcode

    One thread at a time may post, and one thread may adopt and read.
*/
template <typename T>
class ConcurrentObject
{
public:
    explicit ConcurrentObject(const T& initialValue)
        : slots{initialValue, initialValue}
    {
    }

    ConcurrentObject(const ConcurrentObject&) = delete;
    ConcurrentObject& operator=(const ConcurrentObject&) = delete;

    /** Writer side: publishes a copy of the value, replacing one the reader has not taken yet. */
    void post(const T& value)
    {
        // Withdrawing a publication the reader has not adopted frees its slot. Otherwise the
        // reader holds the slot posted last and the other one is free: the acquire half pairs
        // with the reader's exchange, so its reads of that other slot are over.
        T* freeSlot = pending.exchange(nullptr, std::memory_order_acq_rel);
        if (freeSlot == nullptr)
            freeSlot = lastPosted == &slots[0] ? &slots[1] : &slots[0];

        *freeSlot = value;
        lastPosted = freeSlot;
        pending.store(freeSlot, std::memory_order_release);
    }

    /** Reader side: makes the latest posted value current; true when there was a new one. */
    bool adopt()
    {
        // Most blocks find nothing posted: a plain load sees that without a locked exchange.
        if (pending.load(std::memory_order_relaxed) == nullptr)
            return false;

        // The release half hands the slot read until now back to the writer.
        T* posted = pending.exchange(nullptr, std::memory_order_acq_rel);
        if (posted == nullptr)
            return false;

        currentSlot = posted;
        return true;
    }

    /** Reader side: the value adopted last, or the initial value before the first adoption. */
    const T& current() const { return *currentSlot; }

private:
    T slots[2];
    T* currentSlot = &slots[0];         // reader only
    std::atomic<T*> pending{nullptr};   // a posted slot the reader has not adopted, or null
    T* lastPosted = &slots[0];          // writer only
};
