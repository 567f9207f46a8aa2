/*
 * Test helpers convert between initializer lists, Array<int> and std::vector for comparison; idsOf
 * maps each OwnedObject pointer to its id, or 0 for null.
 */
#include "containers/ArrayContentsSupport.h"

Array<int> arrayOf(std::initializer_list<int> values)
{
    Array<int> array;
    for (int value : values)
        array.add(value);
    return array;
}

std::vector<int> valuesOf(const Array<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

std::vector<int> idsOf(const Array<OwnedObject*>& array)
{
    std::vector<int> ids;
    for (OwnedObject* object : array)
        ids.push_back(object == nullptr ? 0 : object->id);
    return ids;
}
