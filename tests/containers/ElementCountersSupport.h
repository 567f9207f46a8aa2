#pragma once

#include <vector>

/** Counts what the containers do to their elements: copies, assignments, comparisons, destructions. */
struct ElementCounters
{
    static int copies;
    static int assignments;
    static int comparisons;
    static int destructions;
    static std::vector<int> destroyedValues;

    static void reset();
};

/** A value element that reports what is done to it to ElementCounters. */
class CountedElement
{
public:
    CountedElement(int initialValue = 0)
        : value(initialValue)
    {
    }

    CountedElement(const CountedElement& other);
    CountedElement& operator=(const CountedElement& other);
    ~CountedElement();

    bool operator==(const CountedElement& other) const;

    int value;
};

/** A heap object for the owning containers; its destructor records its id. */
class OwnedObject
{
public:
    explicit OwnedObject(int objectId)
        : id(objectId)
    {
    }

    virtual ~OwnedObject();

    static std::vector<int> destroyedIds;

    int id;
};
