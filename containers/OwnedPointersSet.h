#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/PointersSet.h"
#include "containers/Uncopyable.h"

/**
    A pointer set that owns its pointees and destroys them through Allocator.

    An accepted pointer becomes owned; a refused one (already held) stays its caller's. Pointees
    are destroyed when replaced by set, removed one element at a time, cleared or when the set
    goes; setSize, removeRange and resetAll drop pointers without destroying anything.

    add searches the whole set, so filling a set with add takes time quadratic in its size.
    A pointer just made cannot be held yet: adopt appends it without the search.

    @code
    OwnedPointersSet<Program, ObjectAllocator> programs;
    programs.add(new Program("Init"));     // the set deletes it
    programs.adopt(new Program("Lead"));   // the same, without looking for it first
    @endcode
*/
template <typename T, typename Allocator = ObjectAllocator>
class OwnedPointersSet : public PointersSet<T>, private Uncopyable
{
public:
    OwnedPointersSet() = default;

    ~OwnedPointersSet() override { destroyEveryElement(); }

    /** Appends and owns item, which no set holds (the caller has just made it); unlike add,
        nothing is searched. When growing the storage fails, item is destroyed. */
    void adopt(T* item)
    {
        try
        {
            Array<T*>::insert(this->count, item);
        }
        catch (...)
        {
            Allocator::destroy(item);
            throw;
        }
    }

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
    void clear() override { destroyEveryElement(); }

    /** Removes the element, destroys its pointee and returns null. */
    T* removeAt(int index) override
    {
        Allocator::destroy(Array<T*>::removeAt(index));
        return nullptr;
    }

private:
    /** In index order, without moving the later pointers down after each one. */
    void destroyEveryElement()
    {
        for (int i = 0; i < this->count; ++i)
        {
            T* const pointee = this->storage.data[i];
            this->storage.data[i] = nullptr;
            Allocator::destroy(pointee);
        }
        this->count = 0;
    }
};
