#pragma once

#include "containers/AbstractComparator.h"
#include "containers/HeapBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

/**
    The system's dynamic array, and the root of its container family.

    Elements live contiguously in a HeapBlock. The storage grows to half again plus one of what
    an insertion needs (from 16 slots by default) and is only given back by clear or
    destruction. Elements move inside the storage as raw bytes, so T must stay valid when its
    bytes are relocated; T's copy constructor runs only to put a caller's value (or another
    array's element) into the array, its assignment only in set, move and swap. Slots beyond
    the count always hold zero bytes, so a count raised by setSize exposes T's all-zero value.

    Every operation on the array as a whole is virtual: the sets refuse equal elements and the
    owning pointer arrays delete their pointees, while callers keep using this interface.
    No operation checks an index or a count: the stated ranges are the caller's to respect.
    T needs a copy constructor, an assignment and ==.

    @code
    Array<float> levels;
    levels.add(0.5f);
    levels.insertFirst(1.0f);   // [1.0, 0.5]
    @endcode
*/
template <typename T>
class Array
{
public:
    /** An empty array with room for 16 elements. */
    Array()
        : storage(16)
    {
    }

    /** An empty array with room for exactly capacity elements (no storage for 0 or less). */
    explicit Array(int capacity)
        : storage(capacity)
    {
    }

    /** Copies other's elements into storage of other's capacity. */
    Array(const Array& other)
        : storage(other.storage.capacity)
    {
        copyConstruct(storage.data, other.storage.data, other.count);
        count = other.count;
    }

    /** Takes copies of other's elements; the storage grows when needed and never shrinks. */
    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            clearAndReserve(other.count);
            copyConstruct(storage.data, other.storage.data, other.count);
            count = other.count;
        }
        return *this;
    }

    virtual ~Array()
    {
        for (int i = 0; i < count; ++i)
            storage.data[i].~T();
    }

    virtual bool equals(const Array& other) const
    {
        if (count != other.count)
            return false;
        for (int i = 0; i < count; ++i)
            if (!(storage.data[i] == other.storage.data[i]))
                return false;
        return true;
    }

    /** Assigns value to the element at index, which must be in [0, count). */
    virtual bool set(int index, const T& value)
    {
        storage.data[index] = value;
        return true;
    }

    /** Removes every element equal to any element of other; the rest keep their order. */
    virtual void removeAllOf(const Array& other)
    {
        for (int i = 0; i < other.count; ++i)
            removeAllOccurrences(other.storage.data[i]);
    }

    /** Removes every element that other does not hold; the rest keep their order. */
    virtual void retainAllOf(const Array& other)
    {
        int i = 0;
        while (i < count)
        {
            const T element(storage.data[i]);
            if (other.indexOf(element) >= 0)
                ++i;
            else if (!removeAllOccurrences(element))
                removeAt(i); // an element unequal to itself (a NaN) cannot be found by value
        }
    }

    /** Destroys every element and gives the storage back. */
    virtual void clear()
    {
        const int elementCount = count;
        for (int i = 0; i < elementCount; ++i)
            destroyElementAt(i);
        storage.resize(0);
        count = 0;
    }

    /** Turns every element into T's all-zero value; count and storage stay. */
    virtual void resetAll()
    {
        const int elementCount = count;
        for (int i = 0; i < elementCount; ++i)
            destroyElementAt(i);
    }

    /** Puts a copy of value at index in [0, count]; value may be an element of this array. */
    virtual bool insert(int index, const T& value)
    {
        RelocatableCopy copy(value); // taken first: growing or shifting may move value itself
        ensureCapacity(count + 1);
        relocate(index + 1, index, count - index);
        copy.relocateTo(storage.data + index);
        ++count;
        return true;
    }

    virtual bool insertFirst(const T& value) { return insert(0, value); }

    virtual bool add(const T& value) { return insert(count, value); }

    /** Puts copies of all of other's elements, in order, at index in [0, count]. */
    virtual bool insertAll(int index, const Array& other)
    {
        if (&other == this)
        {
            const Array elements(other);
            return insertAll(index, elements);
        }

        const int n = other.count;
        if (n == 0)
            return true;
        ensureCapacity(count + n);
        const int moved = count - index;
        relocate(index + n, index, moved);
        zeroSlots(index, n < moved ? n : moved);
        try
        {
            copyConstruct(storage.data + index, other.storage.data, n);
        }
        catch (...)
        {
            relocate(index, index + n, moved);
            zeroSlots(count, n);
            throw;
        }
        count += n;
        return true;
    }

    /** Removes the element at index in [0, count) and returns it. */
    virtual T removeAt(int index)
    {
        T removed(storage.data[index]);
        destroyElementAt(index);
        relocate(index, index + 1, count - index - 1);
        zeroSlots(count - 1, 1);
        --count;
        return removed;
    }

    /** Removes the elements from `from` up to, not including, to + extra. */
    virtual void removeRange(int from, int to, int extra)
    {
        const int end = to + extra;
        for (int i = from; i < end; ++i)
            destroyElementAt(i);
        relocate(from, end, count - end);
        const int newCount = count - (end - from);
        zeroSlots(newCount, count - newCount);
        count = newCount;
    }

    /** Destroys the surplus elements, or exposes spare slots as all-zero elements. */
    virtual void setSize(int newCount)
    {
        if (newCount < count)
        {
            for (int i = newCount; i < count; ++i)
                destroyElementAt(i);
        }
        else
        {
            ensureCapacity(newCount);
        }
        count = newCount;
    }

    virtual bool removeFirstOccurrence(const T& value) { return removeFoundAt(indexOf(value)); }

    virtual bool removeLastOccurrence(const T& value) { return removeFoundAt(lastIndexOf(value)); }

    /** Removes every element equal to value; value may be an element of this array. */
    virtual bool removeAllOccurrences(const T& value)
    {
        if (holdsSlotOf(&value))
        {
            const T copy(value); // the removals shift the slot value refers to
            return removeAllOccurrences(copy);
        }

        bool removedAny = false;
        for (int index = indexOf(value); index >= 0; index = indexOf(value))
        {
            removeAt(index);
            removedAny = true;
        }
        return removedAny;
    }

    virtual T removeFirst() { return removeAt(0); }

    virtual T removeLast() { return removeAt(count - 1); }

    virtual bool push(const T& value) { return add(value); }

    /** Appends copies of other's elements; other may be this array, which is then doubled. */
    virtual bool addAll(const Array& other)
    {
        const int n = other.count;
        ensureCapacity(count + n);
        copyConstruct(storage.data + count, other.storage.data, n);
        count += n;
        return true;
    }

    /** Moves the element at from to to; the elements between shift toward from. */
    virtual void move(int from, int to)
    {
        if (from == to)
            return;
        const T moving(storage.data[from]);
        if (from < to)
            for (int k = from; k < to; ++k)
                storage.data[k] = storage.data[k + 1];
        else
            for (int k = from; k > to; --k)
                storage.data[k] = storage.data[k - 1];
        storage.data[to] = moving;
    }

    virtual void swap(int first, int second)
    {
        const T firstElement(storage.data[first]);
        storage.data[first] = storage.data[second];
        storage.data[second] = firstElement;
    }

    virtual int countOccurrences(const T& value) const
    {
        int occurrences = 0;
        for (int i = 0; i < count; ++i)
            if (storage.data[i] == value)
                ++occurrences;
        return occurrences;
    }

    /** Destroys every element and makes room for at least minimumCapacity; storage stays. */
    void clearAndReserve(int minimumCapacity)
    {
        for (int i = 0; i < count; ++i)
            destroyElementAt(i);
        count = 0;
        ensureCapacity(minimumCapacity);
    }

    /** The lowest index whose element equals value, or -1. */
    int indexOf(const T& value) const
    {
        for (int i = 0; i < count; ++i)
            if (storage.data[i] == value)
                return i;
        return -1;
    }

    /** The highest index whose element equals value, or -1. */
    int lastIndexOf(const T& value) const
    {
        for (int i = count - 1; i >= 0; --i)
            if (storage.data[i] == value)
                return i;
        return -1;
    }

    /**
        Sorts the elements left..right (both inclusive) in place, smallest first when ascending.

        Elements are exchanged only through the virtual swap. Elements that compare equal are
        spread over both halves, so the order of ties is not kept. The scans never leave the
        range, even when the comparator contradicts itself.
    */
    void quickSort(const AbstractComparator<T>& comparator, int left, int right, bool ascending)
    {
        if (left > right)
            return;

        const int direction = ascending ? 1 : -1;
        const T pivot(storage.data[left + (right - left) / 2]);
        int i = left;
        int j = right;
        while (i <= j)
        {
            while (direction * sign(comparator.compare(storage.data[i], pivot)) < 0 && i < right)
                ++i;
            while (direction * sign(comparator.compare(storage.data[j], pivot)) > 0 && j > left)
                --j;
            if (i <= j)
            {
                swap(i, j);
                ++i;
                --j;
            }
        }
        if (left < j)
            quickSort(comparator, left, j, ascending);
        if (i < right)
            quickSort(comparator, i, right, ascending);
    }

    /** Exchanges elements and storage with other without copying, so it cannot fail. */
    void swapWith(Array& other) noexcept
    {
        std::swap(count, other.count);
        std::swap(storage.data, other.storage.data);
        std::swap(storage.capacity, other.storage.capacity);
    }

    int getCount() const noexcept { return count; }
    std::int64_t getCapacity() const noexcept { return storage.capacity; }

    T* getData() noexcept { return storage.data; }
    const T* getData() const noexcept { return storage.data; }

    T& operator[](int index) noexcept { return storage.data[index]; }
    const T& operator[](int index) const noexcept { return storage.data[index]; }

    T* begin() noexcept { return storage.data; }
    T* end() noexcept { return storage.data + count; }
    const T* begin() const noexcept { return storage.data; }
    const T* end() const noexcept { return storage.data + count; }

protected:
    /** Grows the storage to required * 3 / 2 + 1 slots when it holds fewer than required. */
    void ensureCapacity(int required)
    {
        if (storage.capacity < required)
            storage.resize(static_cast<std::int64_t>(required) * 3 / 2 + 1);
    }

    /** Ends the element at index and leaves its slot as zero bytes. */
    void destroyElementAt(int index)
    {
        storage.data[index].~T();
        zeroSlots(index, 1);
    }

    /** Fills n slots from index on with zero bytes, without ending what they held. */
    void zeroSlots(int index, int n) noexcept
    {
        if (n > 0)
            std::memset(static_cast<void*>(storage.data + index), 0, static_cast<std::size_t>(n) * sizeof(T));
    }

    /** Removes, through the virtual removeAt, the first element equal to each of other's. */
    void removeFirstOccurrenceOfEach(const Array& other)
    {
        for (int i = 0; i < other.count; ++i)
            removeFirstOccurrence(other.storage.data[i]);
    }

    /** Removes, position by position through the virtual removeAt, what other does not hold. */
    void retainByPosition(const Array& other)
    {
        int i = 0;
        while (i < count)
        {
            if (other.indexOf(storage.data[i]) >= 0)
                ++i;
            else
                removeAt(i);
        }
    }

    int count = 0;
    HeapBlock<T, StandardAllocator> storage;

private:
    /**
        A copy of a caller's value built outside the storage, so that the value may live in the
        storage itself, and moved in as raw bytes once the room is made.
    */
    class RelocatableCopy
    {
    public:
        explicit RelocatableCopy(const T& value) { new (bytes) T(value); }

        RelocatableCopy(const RelocatableCopy&) = delete;
        RelocatableCopy& operator=(const RelocatableCopy&) = delete;

        ~RelocatableCopy()
        {
            if (!relocated)
                std::launder(reinterpret_cast<T*>(bytes))->~T();
        }

        void relocateTo(T* slot) noexcept
        {
            std::memcpy(static_cast<void*>(slot), bytes, sizeof(T));
            relocated = true;
        }

    private:
        alignas(T) unsigned char bytes[sizeof(T)];
        bool relocated = false;
    };

    /** Removes the element at a search's result through removeAt; false when the search found nothing. */
    bool removeFoundAt(int index)
    {
        if (index < 0)
            return false;
        removeAt(index);
        return true;
    }

    static int sign(int comparison) noexcept { return (comparison > 0) - (comparison < 0); }

    bool holdsSlotOf(const T* pointer) const noexcept
    {
        const std::less<const T*> before;
        return !before(pointer, storage.data) && before(pointer, storage.data + count);
    }

    /** Moves n slots from index `from` to index `to` as raw bytes; the ranges may overlap. */
    void relocate(int to, int from, int n) noexcept
    {
        if (n > 0)
            std::memmove(static_cast<void*>(storage.data + to), static_cast<const void*>(storage.data + from),
                         static_cast<std::size_t>(n) * sizeof(T));
    }

    /** Copy-constructs n elements into zero slots; on failure the slots touched are zero again. */
    static void copyConstruct(T* destination, const T* source, int n)
    {
        int built = 0;
        try
        {
            for (; built < n; ++built)
                new (static_cast<void*>(destination + built)) T(source[built]);
        }
        catch (...)
        {
            for (int i = 0; i < built; ++i)
                destination[i].~T();
            // The slot whose copy failed may hold leftover bytes of a half-built element too.
            std::memset(static_cast<void*>(destination), 0, static_cast<std::size_t>(built + 1) * sizeof(T));
            throw;
        }
    }
};
