#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/ReferenceCountedObject.h"

/**
    Holds one heap object together with the function that destroys it, and destroys it when
    the holder goes or is given another object.

    With T = void it holds an object of any type; the deleter remembers the real type:

    @code
    ScopedPointer<void> payload;
    payload.set(new Program(current));   // stores ObjectAllocator::destroy<Program> as deleter
    auto* program = static_cast<Program*>(payload.get());
    @endcode

    Nothing is destroyed unless both an object and a deleter are set.
*/
template <typename T, typename Allocator = ObjectAllocator>
class ScopedPointer : public ReferenceCountedObject<ScopedPointer<T, Allocator>>
{
public:
    using Deleter = void (*)(void*);

    ScopedPointer() = default;

    ~ScopedPointer() override
    {
        destroyObject();
    }

    /** Holds newObject, to be destroyed as an Object by the allocator. */
    template <typename Object>
    void set(Object* newObject)
    {
        set(newObject, static_cast<Deleter>(&Allocator::template destroy<Object>));
    }

    /** Destroys the object held so far (unless it is newObject itself), then holds newObject. */
    void set(T* newObject, Deleter newDeleter)
    {
        if (newObject != object)
            destroyObject();

        object = newObject;
        deleter = newDeleter;
    }

    T* get() const noexcept { return object; }
    Deleter getDeleter() const noexcept { return deleter; }

private:
    void destroyObject()
    {
        if (object != nullptr && deleter != nullptr)
            deleter(object);
    }

    T* object = nullptr;
    Deleter deleter = nullptr;
};
