#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/PointersArray.h"
#include "containers/Uncopyable.h"

/**
    A pointer array that owns its pointees and destroys them through Allocator.

    Every pointer put in by an insertion or by set becomes owned. A pointee is destroyed when
    its pointer is replaced by set, removed one element at a time (by index or by value),
    cleared, cut off by setSize or setCount, or when the array goes; removeRange and resetAll
    drop pointers without destroying anything. removeAt and its relatives return null: no
    owned pointer is handed back. A pointer must be held once, by one owning container.

    @code
    OwnedPointersArray<Slice, ObjectAllocator> slices;
    slices.add(new Slice(0.0f, 0.5f));   // the array deletes it
    @endcode
*/
template <typename T, typename Allocator = ObjectAllocator>
class OwnedPointersArray : public PointersArray<T>, private Uncopyable
{
public:
    OwnedPointersArray() = default;

    /** An array of initialCount null elements, to be filled with set. */
    explicit OwnedPointersArray(int initialCount)
        : PointersArray<T>(initialCount)
    {
    }

    ~OwnedPointersArray() override { destroyFrom(0); }

    /** Stores item and destroys the old pointee; false, changing nothing, when item is already there. */
    bool set(int index, T* const& item) override
    {
        T* const old = this->storage.data[index];
        if (old == item)
            return false;
        this->storage.data[index] = item;
        Allocator::destroy(old);
        return true;
    }

    /** Removes the first occurrence of each of other's pointers and destroys its pointee. */
    void removeAllOf(const Array<T*>& other) override { this->removeFirstOccurrenceOfEach(other); }

    /** Removes and destroys, position by position, every element that other does not hold. */
    void retainAllOf(const Array<T*>& other) override { this->retainByPosition(other); }

    /** Destroys every pointee; the storage stays, so refilling it does not reallocate. */
    void clear() override { destroyFrom(0); }

    /** Removes the element, destroys its pointee and returns null. */
    T* removeAt(int index) override
    {
        Allocator::destroy(Array<T*>::removeAt(index));
        return nullptr;
    }

    /** Destroys the elements from newCount on; an owning array never grows through setSize. */
    void setSize(int newCount) override
    {
        if (newCount < this->count)
            destroyFrom(newCount);
    }

    /** Appends each of other's pointers through push; each becomes owned. */
    bool addAll(const Array<T*>& other) override
    {
        const int n = other.getCount();
        for (int i = 0; i < n; ++i)
            this->push(other[i]);
        return true;
    }

    /** Destroys the pointees from newCount on (by position), or adds null elements. */
    void setCount(int newCount) override
    {
        if (newCount < this->count)
            destroyFrom(newCount);
        PointersArray<T>::setCount(newCount);
    }

private:
    /** Destroys the pointees from index first on, in index order, and drops them. */
    void destroyFrom(int first)
    {
        for (int i = first; i < this->count; ++i)
        {
            T* const pointee = this->storage.data[i];
            this->storage.data[i] = nullptr;
            Allocator::destroy(pointee);
        }
        this->count = first;
    }
};
