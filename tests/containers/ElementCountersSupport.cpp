/*
 * Holds the storage for the static counters that CountedElement and OwnedObject update.
 * CountedElement's copy, assignment, comparison and destructor each bump their own counter. Its
 * destructor also records the value it held, and OwnedObject's destructor records its id.
 */
#include "containers/ElementCountersSupport.h"

int ElementCounters::copies = 0;
int ElementCounters::assignments = 0;
int ElementCounters::comparisons = 0;
int ElementCounters::destructions = 0;
std::vector<int> ElementCounters::destroyedValues;
std::vector<int> OwnedObject::destroyedIds;

void ElementCounters::reset()
{
    copies = 0;
    assignments = 0;
    comparisons = 0;
    destructions = 0;
    destroyedValues.clear();
    // reset also clears OwnedObject's list, so one call readies both element kinds for a test.
    OwnedObject::destroyedIds.clear();
}

CountedElement::CountedElement(const CountedElement& other)
    : value(other.value)
{
    ++ElementCounters::copies;
}

CountedElement& CountedElement::operator=(const CountedElement& other)
{
    value = other.value;
    ++ElementCounters::assignments;
    return *this;
}

bool CountedElement::operator==(const CountedElement& other) const
{
    ++ElementCounters::comparisons;
    return value == other.value;
}

CountedElement::~CountedElement()
{
    ++ElementCounters::destructions;
    // The recorded values let tests check which elements died and in what order.
    ElementCounters::destroyedValues.push_back(value);
}

OwnedObject::~OwnedObject()
{
    destroyedIds.push_back(id);
}
