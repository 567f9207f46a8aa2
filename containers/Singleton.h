#pragma once

#include "containers/Uncopyable.h"

/**
    Mix-in that gives a class one process-wide instance, built on first use.

    @code
    class NameComparator : public AbstractComparator<String>, public Singleton<NameComparator> { ... };
    names.quickSort(NameComparator::getInstance(), 0, names.getCount() - 1, true);
    @endcode

    T may be the class itself or the class made const. The first call builds the instance with
    T's default constructor under the compiler's thread-safe static initialisation: concurrent
    first calls build it once and the others wait. A constructor that throws leaves nothing
    built, and the next call tries again. The instance is destroyed at process exit, in reverse
    order of construction with the other static objects.
*/
template <typename T>
class Singleton : private Uncopyable
{
public:
    static T& getInstance()
    {
        static T instance {};
        return instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
};
