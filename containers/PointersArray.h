#pragma once

#include "containers/Array.h"

/**
    An array of pointers to T that never touches its pointees.

    A null pointer is a legal element and marks an empty slot, which moveUsingEmptySlots and
    setCount build on; every search and comparison looks at the pointers only. Whoever owns
    the pointees stays responsible for them (OwnedPointersArray is the owning form).

    @code
    PointersArray<Control> controlsByTag(32);   // 32 null slots, filled by tag
    @endcode
*/
template <typename T>
class PointersArray : public Array<T*>
{
public:
    PointersArray() = default;

    /** An array of initialCount null elements in storage of exactly that many slots. */
    explicit PointersArray(int initialCount)
        : Array<T*>(initialCount)
    {
        this->count = initialCount;
    }

    /**
        Moves the element at from to to. With useEmptySlots, the null slot nearest the
        destination (between the two, the destination included, the origin not) takes up the
        shift and the origin becomes null; without one, or without the flag, this is move().
    */
    virtual void moveUsingEmptySlots(int from, int to, bool useEmptySlots)
    {
        if (from == to)
            return;
        const int gap = useEmptySlots ? findGapTowards(from, to) : -1;
        if (gap < 0)
        {
            this->move(from, to);
            return;
        }

        T** slots = this->storage.data;
        T* const moving = slots[from];
        if (from > to)
            shiftSlots(slots, to + 1, to, gap - to);
        else
            shiftSlots(slots, gap, gap + 1, to - gap);
        slots[to] = moving;
        slots[from] = nullptr;
    }

    /** Holds exactly newCount elements: dropped slots become null, added slots read null. */
    virtual void setCount(int newCount)
    {
        // A negative count, outside the contract, never reaches the zero-fill.
        if (newCount >= 0 && newCount < this->count)
            this->zeroSlots(newCount, this->count - newCount);
        else
            this->ensureCapacity(newCount);
        this->count = newCount;
    }

private:
    /** The first null slot from to walking toward from (from excluded), or -1. */
    int findGapTowards(int from, int to) const
    {
        const int step = from > to ? 1 : -1;
        for (int i = to; i != from; i += step)
            if (this->storage.data[i] == nullptr)
                return i;
        return -1;
    }

    static void shiftSlots(T** slots, int destination, int source, int n)
    {
        if (n > 0)
            std::memmove(slots + destination, slots + source, static_cast<std::size_t>(n) * sizeof(T*));
    }
};
