#pragma once

/**
    Private base for classes whose objects must never be copied or assigned.

    Deriving from it states a class's ownership rules on its first line:

    @code
    class Buffer : private Uncopyable { ... };
    @endcode
*/
class Uncopyable
{
public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;

protected:
    Uncopyable() = default;
    ~Uncopyable() = default;
};
