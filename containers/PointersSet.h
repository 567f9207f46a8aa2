#pragma once

#include "containers/Set.h"

/**
    A set of pointers to T in which equality is pointer identity; pointees are never touched.
*/
template <typename T>
class PointersSet : public Set<T*>
{
public:
    using Set<T*>::Set;
};
