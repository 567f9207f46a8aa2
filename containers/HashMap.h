#pragma once

#include "containers/DefaultHashGenerator.h"
#include "containers/PointersArray.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

/**
    Chained hash table, the system's associative container.

    The bucket count is a power of two; new entries go to the head of their bucket's chain, and
    an insertion that finds the entry count already at the threshold (bucket count times the
    load factor) doubles the table. Iteration visits the buckets in ascending order and each
    chain from its head: a program's metadata is written to files in that order, so the
    placement rules below must not change.

    @code
    HashMap<String, Variant> metadata;    // 16 buckets, load factor 0.75
    metadata.set("IRPath0", path);
    for (auto& entry : metadata)
        write(entry.key, entry.value);
    @endcode

    The entry hooks (entryAccessed, entryAdded, entryUpdated, entryRemoved) do nothing here and
    are there for derived maps. References to values stay valid until their entry is removed,
    the map is cleared, assigned or destroyed, or an insertion makes the table grow.
*/
template <typename K, typename V, typename HashGenerator = DefaultHashGenerator>
class HashMap
{
public:
    /** One key and its value; the map owns its entries. */
    struct Entry
    {
        const K key;
        V value;
        Entry* next;
    };

    static constexpr int maximumBucketCount = 1 << 30;

    /** An empty map; initialCapacity is rounded up to a power of two (at least 1, at most 2^30). */
    explicit HashMap(int initialCapacity = 16, float loadFactorToUse = 0.75f)
        : loadFactor(loadFactorToUse)
    {
        setBucketCount(bucketCountFor(initialCapacity));
    }

    /** Same bucket count, threshold and chains as other, so the copy iterates exactly like it. */
    HashMap(const HashMap& other)
        : entryCount(other.entryCount), threshold(other.threshold), loadFactor(other.loadFactor)
    {
        buckets.setCount(other.buckets.getCount());

        try
        {
            for (int i = 0; i < buckets.getCount(); ++i)
            {
                Entry** tail = &buckets[i];

                for (const Entry* source = other.buckets[i]; source != nullptr; source = source->next)
                {
                    *tail = new Entry { source->key, source->value, nullptr };
                    tail = &(*tail)->next;
                }
            }
        }
        catch (...)
        {
            // No destructor runs for a constructor that throws: the entries copied so far go here.
            deleteAllChains();
            throw;
        }
    }

    /**
        Clears this map, takes other's load factor and threshold and re-inserts other's entries
        in other's iteration order. This map keeps its own bucket count.
    */
    HashMap& operator=(const HashMap& other)
    {
        if (this != &other)
        {
            clear();
            loadFactor = other.loadFactor;
            threshold = other.threshold;

            for (const Entry& entry : other)
                set(entry.key, entry.value);
        }
        return *this;
    }

    virtual ~HashMap()
    {
        deleteAllChains();
    }

    int size() const noexcept { return entryCount; }
    int getBucketCount() const noexcept { return buckets.getCount(); }
    int getThreshold() const noexcept { return threshold; }

    bool contains(const K& key) const
    {
        return findEntry(key, bucketIndexOf(key)) != nullptr;
    }

    /**
        The value stored for key. For an absent key nothing is inserted: the result is a
        default-constructed V owned by the map, reset on every such call, and writing to it
        changes no entry. (A V without default constructor stops the program there instead.)
    */
    V& get(const K& key)
    {
        if (Entry* entry = findEntry(key, bucketIndexOf(key)))
        {
            entryAccessed(entry);
            return entry->value;
        }
        return absentValue();
    }

    /**
        Inserts the pair, or replaces the value of an existing key (which never grows the table).
        When memory runs out, the map is left as it was before the call.
    */
    void set(const K& key, const V& value)
    {
        const int index = bucketIndexOf(key);

        if (Entry* entry = findEntry(key, index))
        {
            entry->value = value;
            entryUpdated(entry);
            return;
        }
        insertNew(key, value, index);
    }

    /** Removes the key's entry; false when the key is absent. */
    bool remove(const K& key)
    {
        const int index = bucketIndexOf(key);
        Entry* previous = nullptr;

        for (Entry* entry = buckets[index]; entry != nullptr; previous = entry, entry = entry->next)
        {
            if (entry->key == key)
            {
                (previous != nullptr ? previous->next : buckets[index]) = entry->next;
                --entryCount;
                entryRemoved(entry);
                deleteEntry(entry);
                return true;
            }
        }
        return false;
    }

    /** Removes every entry; the bucket count and the threshold stay. */
    void clear()
    {
        for (int i = 0; i < buckets.getCount(); ++i)
        {
            for (Entry* entry = buckets[i]; entry != nullptr;)
            {
                Entry* next = entry->next;
                entryRemoved(entry);
                --entryCount;
                deleteEntry(entry);
                entry = next;
            }
            buckets[i] = nullptr;
        }
    }

    /** Visits the buckets in ascending order, each chain from its head. */
    template <bool isConst>
    class EntryIterator
    {
    public:
        using MapType = std::conditional_t<isConst, const HashMap, HashMap>;
        using EntryType = std::conditional_t<isConst, const Entry, Entry>;

        EntryIterator(MapType& mapToVisit, int firstBucket)
            : map(&mapToVisit), bucket(firstBucket)
        {
            skipEmptyBuckets();
        }

        EntryType& operator*() const noexcept { return *entry; }
        EntryType* operator->() const noexcept { return entry; }

        EntryIterator& operator++() noexcept
        {
            entry = entry->next;
            if (entry == nullptr)
            {
                ++bucket;
                skipEmptyBuckets();
            }
            return *this;
        }

        bool operator==(const EntryIterator& other) const noexcept
        {
            return entry == other.entry && bucket == other.bucket;
        }

    private:
        void skipEmptyBuckets() noexcept
        {
            const int bucketCount = map->buckets.getCount();
            for (; bucket < bucketCount; ++bucket)
                if ((entry = map->buckets[bucket]) != nullptr)
                    return;
            entry = nullptr;
        }

        MapType* map;
        int bucket;
        EntryType* entry = nullptr;
    };

    using Iterator = EntryIterator<false>;
    using ConstIterator = EntryIterator<true>;

    Iterator begin() { return Iterator(*this, 0); }
    Iterator end() { return Iterator(*this, buckets.getCount()); }
    ConstIterator begin() const { return ConstIterator(*this, 0); }
    ConstIterator end() const { return ConstIterator(*this, buckets.getCount()); }

    /** The bucket count for a requested capacity: at most 2^30, rounded up to a power of two. */
    static int bucketCountFor(int capacity) noexcept
    {
        // Fewer than one bucket would leave keys nowhere to go.
        int rounded = (capacity > maximumBucketCount ? maximumBucketCount : (capacity < 1 ? 1 : capacity)) - 1;
        rounded |= rounded >> 1;
        rounded |= rounded >> 2;
        rounded |= rounded >> 4;
        rounded |= rounded >> 8;
        rounded |= rounded >> 16;
        return rounded + 1;
    }

    /** The bucket of a hash: signed remainder, then bit mixing with sign-copying shifts, then a mask. */
    static int bucketIndexFor(int32_t hash, int bucketCount) noexcept
    {
        int32_t mixed = hash % bucketCount;
        mixed = mixed ^ (mixed >> 12) ^ (mixed >> 20);
        mixed = mixed ^ (mixed >> 7) ^ (mixed >> 4);
        return mixed & (bucketCount - 1);
    }

protected:
    virtual void entryAccessed(Entry*) {}
    virtual void entryAdded(Entry*) {}
    virtual void entryUpdated(Entry*) {}
    virtual void entryRemoved(Entry*) {}

    /**
        Re-inserts every entry, in iteration order, into a fresh plain map of newCapacity buckets
        (so no hook runs) and takes that map's contents over. The fresh map is complete before
        anything is exchanged, so running out of memory leaves this map as it was.
    */
    virtual void rehash(int newCapacity)
    {
        HashMap fresh(newCapacity, loadFactor);

        for (const Entry& entry : std::as_const(*this))
            fresh.set(entry.key, entry.value);

        // The fresh map leaves with the old entries and destroys them.
        buckets.swapWith(fresh.buckets);
        std::swap(entryCount, fresh.entryCount);
        std::swap(threshold, fresh.threshold);
        std::swap(loadFactor, fresh.loadFactor);
    }

    /**
        Links a new entry at the head of the bucket, then counts it and grows the table if due.
        Growth that fails takes the new entry out again, so the map is as it was.
    */
    void insertNew(const K& key, const V& value, int bucketIndex)
    {
        Entry* entry = new Entry { key, value, buckets[bucketIndex] };
        buckets[bucketIndex] = entry;
        entryAdded(entry);

        // Past 2^30 buckets the chains just get longer.
        if (entryCount++ >= threshold && buckets.getCount() < maximumBucketCount)
        {
            try
            {
                rehash(2 * buckets.getCount());
            }
            catch (...)
            {
                buckets[bucketIndex] = entry->next;
                --entryCount;
                entryRemoved(entry);
                deleteEntry(entry);
                throw;
            }
        }
    }

    /** Destroys the entry's value, then its key, and frees it. */
    void deleteEntry(Entry* entry)
    {
        delete entry;
    }

private:
    int bucketIndexOf(const K& key) const
    {
        return bucketIndexFor(HashGenerator::generateHash(key), buckets.getCount());
    }

    Entry* findEntry(const K& key, int bucketIndex) const
    {
        for (Entry* entry = buckets[bucketIndex]; entry != nullptr; entry = entry->next)
            if (entry->key == key)
                return entry;
        return nullptr;
    }

    void setBucketCount(int bucketCount)
    {
        buckets.setCount(bucketCount);
        threshold = static_cast<int>(static_cast<float>(bucketCount) * loadFactor);
    }

    void deleteAllChains() noexcept
    {
        for (int i = 0; i < buckets.getCount(); ++i)
        {
            for (Entry* entry = buckets[i]; entry != nullptr;)
            {
                Entry* next = entry->next;
                deleteEntry(entry);
                entry = next;
            }
        }
    }

    V& absentValue()
    {
        if constexpr (std::is_default_constructible_v<V>)
        {
            if (absent == nullptr)
                absent = std::make_unique<V>();
            else
                *absent = V();
            return *absent;
        }
        else
        {
            std::fputs("HashMap::get: key absent and its value type has no default\n", stderr);
            std::abort();
        }
    }

    PointersArray<Entry> buckets;
    int32_t entryCount = 0;
    int32_t threshold = 0;
    float loadFactor;
    std::unique_ptr<V> absent;
};
