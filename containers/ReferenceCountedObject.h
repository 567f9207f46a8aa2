#pragma once

#include "containers/Uncopyable.h"

#include <atomic>
#include <cstdint>

/**
    Intrusive reference count for objects shared by several holders: the object deletes itself
    when the last holder lets go.

    T is the class that derives from it. A new object has count 0; the code that builds it takes
    the first reference, and every holder that keeps a pointer takes one more and drops it when
    it lets go (holders skip null pointers):

    @code
    auto* buffer = new TextBuffer(text);
    buffer->takeReference();
    ...
    buffer->dropReference();   // deletes the buffer when it was the last reference
    @endcode

    The count is atomic so that objects shared between the audio and the main thread (the
    constant texts and results copied on both) never race on it: taking a reference needs no
    ordering, dropping one is acquire-release so that the deleting thread sees every write the
    other holders made before they let go.
*/
template <typename T>
class ReferenceCountedObject : private Uncopyable
{
public:
    virtual ~ReferenceCountedObject() = default;

    /** Called once, when the last reference goes, just before the object is deleted. */
    virtual void lastReferenceReleased() {}

    void takeReference() noexcept
    {
        referenceCount.fetch_add(1, std::memory_order_relaxed);
    }

    /** Drops one reference; the last one runs lastReferenceReleased() and deletes the object. */
    void dropReference() noexcept
    {
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            lastReferenceReleased();
            delete this;
        }
    }

    int32_t getReferenceCount() const noexcept
    {
        return referenceCount.load(std::memory_order_relaxed);
    }

protected:
    ReferenceCountedObject() = default;

private:
    std::atomic<int32_t> referenceCount { 0 };
};
