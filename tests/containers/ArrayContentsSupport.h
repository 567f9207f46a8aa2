#pragma once

#include "containers/Array.h"
#include "containers/ElementCountersSupport.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

/** An Array<int> holding values, in order. */
Array<int> arrayOf(std::initializer_list<int> values);

std::vector<int> valuesOf(const Array<int>& array);

/** The ids of the pointees, in order; 0 for a null slot. */
std::vector<int> idsOf(const Array<OwnedObject*>& array);

/** Whether every slot from the count up to the capacity holds only zero bytes. */
template <typename T>
bool spareSlotsAreZero(const Array<T>& array)
{
    static const unsigned char zero[sizeof(T)] = {};
    for (std::int64_t i = array.getCount(); i < array.getCapacity(); ++i)
        if (std::memcmp(static_cast<const void*>(array.getData() + i), zero, sizeof(T)) != 0)
            return false;
    return true;
}
