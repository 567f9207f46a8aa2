#pragma once

#include "containers/Array.h"

/**
    An Array that refuses to take in an element equal to one it already holds.

    Not sorted and not hashed: elements keep the positions they were put at, and membership is
    a linear search with T's ==, the held element on the left. Only the adding operations and
    set test for equal elements; setSize and resetAll may still leave equal elements behind.

    @code
    Set<float> choices;
    choices.add(44100.0f);
    choices.add(44100.0f);   // false, not added
    @endcode
*/
template <typename T>
class Set : public Array<T>
{
public:
    using Array<T>::Array;

    /** Assigns item at index; false, changing nothing, when an equal element is anywhere in the set. */
    bool set(int index, const T& item) override
    {
        if (contains(item))
            return false;
        this->storage.data[index] = item;
        return true;
    }

    bool insert(int index, const T& item) override
    {
        if (contains(item))
            return false;
        return Array<T>::insert(index, item);
    }

    bool insertFirst(const T& item) override
    {
        if (contains(item))
            return false;
        insert(0, item);
        return true;
    }

    bool add(const T& item) override
    {
        if (contains(item))
            return false;
        insert(this->count, item);
        return true;
    }

    /**
        Offers other's element k to insert at index + k (at the end once that lies beyond it);
        true only when every element was taken.
    */
    bool insertAll(int index, const Array<T>& other) override
    {
        bool tookAll = true;
        for (int k = 0; k < other.getCount(); ++k)
        {
            const int position = index + k < this->count ? index + k : this->count;
            if (!insert(position, other[k]))
                tookAll = false;
        }
        return tookAll;
    }

    /** Offers every element of other to push, in order; true only when every one was taken. */
    bool addAll(const Array<T>& other) override
    {
        bool tookAll = true;
        for (int k = 0; k < other.getCount(); ++k)
            if (!this->push(other[k]))
                tookAll = false;
        return tookAll;
    }

    bool contains(const T& item) const { return this->indexOf(item) >= 0; }
};
