#pragma once

#include "containers/Uncopyable.h"

#include <new>
#include <type_traits>

/**
    Mix-in that gives a class one process-wide instance, built on first use.

    @code
    class NameComparator : public AbstractComparator<String>, public Singleton<NameComparator> { ... };
    names.quickSort(NameComparator::getInstance(), 0, names.getCount() - 1, true);
    @endcode

    T may be the class itself or the class made const. The first call builds the instance with
    T's default constructor under the compiler's thread-safe static initialisation: concurrent
    first calls build it once and the others wait. A constructor that throws leaves nothing
    built, and the next call tries again.

    The instance is destroyed at process exit, in reverse order of construction with the other
    static objects, unless T declares `static constexpr bool destroyedAtExit = false` (the
    stateless comparators do): such an instance stays usable to the very end, so that code run
    from an exit handler or another static destructor can still call it.
*/
template <typename T>
class Singleton : private Uncopyable
{
public:
    static T& getInstance()
    {
        if constexpr (keptUntilTheEnd)
        {
            // Built in place in static storage, so no destructor is registered for it.
            alignas(T) static unsigned char storage[sizeof(T)];
            static T* const instance = ::new (static_cast<void*>(storage)) T {};
            return *instance;
        }
        else
        {
            static T instance {};
            return instance;
        }
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static constexpr bool keptUntilTheEnd = requires { requires !std::remove_const_t<T>::destroyedAtExit; };
};
