#pragma once

/**
    An ordering of values of type T, used by Array::quickSort.

    Concrete comparators hold no state and are shared as singletons. compare gives a negative
    number, 0 or a positive number (the system's comparators give exactly -1, 0 or 1) when a
    orders before, with or after b; it must be consistent, in particular an element compared
    with a copy of itself gives 0.
*/
template <typename T>
class AbstractComparator
{
public:
    /** Comparators hold nothing to release: their singletons stay alive through process exit. */
    static constexpr bool destroyedAtExit = false;

    virtual ~AbstractComparator() = default;

    virtual int compare(const T& a, const T& b) const = 0;
    virtual bool equals(const T& a, const T& b) const = 0;
};
