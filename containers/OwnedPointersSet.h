#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/PointersSet.h"
#include "containers/Uncopyable.h"

/**
    A pointer set that owns its pointees and destroys them through Allocator.

    An accepted pointer becomes owned; a refused one (already held) stays its caller's. Pointees
    are destroyed when replaced by set, removed one element at a time, cleared or when the set
    goes; setSize, removeRange and resetAll drop pointers without destroying anything.

    @code
    OwnedPointersSet<Program, ObjectAllocator> programs;
    programs.add(new Program("Init"));   // the set deletes it
    @endcode
*/
template <typename T, typename Allocator = ObjectAllocator>
class OwnedPointersSet : public PointersSet<T>, private Uncopyable
{
public:
    OwnedPointersSet() = default;

    ~OwnedPointersSet() override { removeEveryElement(); }

    /** Stores item and destroys the old pointee; false, changing nothing, when item is held anywhere. */
    bool set(int index, T* const& item) override
    {
        if (this->contains(item))
            return false;
        T* const old = this->storage.data[index];
        this->storage.data[index] = item;
        Allocator::destroy(old);
        return true;
    }

    /** Removes the first occurrence of each of other's pointers and destroys its pointee. */
    void removeAllOf(const Array<T*>& other) override { this->removeFirstOccurrenceOfEach(other); }

    /** Removes and destroys, position by position, every element that other does not hold. */
    void retainAllOf(const Array<T*>& other) override { this->retainByPosition(other); }

    /** Destroys the pointees from first to last; the storage stays. */
    void clear() override { removeEveryElement(); }

    /** Removes the element, destroys its pointee and returns null. */
    T* removeAt(int index) override
    {
        Allocator::destroy(Array<T*>::removeAt(index));
        return nullptr;
    }

private:
    void removeEveryElement()
    {
        while (this->count > 0)
            removeAt(0);
    }
};
